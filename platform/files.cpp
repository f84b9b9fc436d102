#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ansi.h"

namespace qv::platform {

namespace {

bool NeedsConversion(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace

std::optional<FileText> ReadFileText(const std::string& path, std::size_t limit, ReadError* error) {
  const auto fail = [error](ReadError why) -> std::optional<FileText> {
    if (error != nullptr) *error = why;
    return std::nullopt;
  };
  // O_NONBLOCK: a pipe under the name must not hold the open until a writer comes; it has no
  // effect on the reads of the regular file that alone gets past the test below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno == ENOENT ? ReadError::kMissing : ReadError::kUnreadable);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return fail(ReadError::kUnreadable);
  }
  // One byte past the limit tells a cut text from one that ends there. A sparse file may
  // claim terabytes: the room reserved stays within the limit (and the text cap), and its
  // pages are touched only as bytes arrive.
  const std::size_t size = static_cast<std::size_t>(st.st_size);
  const std::size_t wanted = limit < size ? limit + 1 : size;
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  FileText text;
  std::string& bytes = text.bytes;
  bytes.reserve(std::min(wanted, kMaxTextFileBytes + 1));
  std::size_t got = 0;
  bool zero = false;
  bool failed = false;
  while (got < wanted) {
    const std::size_t chunk = std::min(wanted - got, kChunk);
    bytes.resize(got + chunk);
    const ssize_t n = ::read(fd, bytes.data() + got, chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    const void* at = std::memchr(bytes.data() + got, '\0', static_cast<std::size_t>(n));
    if (at != nullptr) {
      got = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
      zero = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // A failed close or a file shorter than it claimed gives nothing rather than part of it.
  if (::close(fd) != 0 || failed || (!zero && got < wanted)) return fail(ReadError::kUnreadable);
  bytes.resize(std::min(got, limit));
  text.end = zero ? TextEnd::kZeroByte : got > limit ? TextEnd::kLimit : TextEnd::kEndOfFile;
  return text;
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  std::optional<FileText> text = ReadFileText(path, limit);
  return text ? std::move(text->bytes) : std::string();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
  std::string tempPath = path + ".XXXXXX";
  const int fd = ::mkstemp(tempPath.data());
  if (fd < 0) return false;
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  const bool written = WriteAll(fd, bytes);
  if (::close(fd) != 0 || !written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  return true;
}

AppendResult AppendToFile(const std::string& path, std::size_t expectedSize, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return AppendResult::kChanged;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) != expectedSize) {
    ::close(fd);
    return AppendResult::kChanged;
  }
  const bool written = WriteAll(fd, bytes);
  if (!written && ::ftruncate(fd, st.st_size) != 0) {
    // Nothing more can be done for the file.
  }
  return ::close(fd) == 0 && written ? AppendResult::kAppended : AppendResult::kFailed;
}

FileHead ReadFileHead(const std::string& path, std::size_t limit) {
  FileHead head;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    struct stat st {};
    if (errno == ENOENT || errno == ENOTDIR) {
      head.state = FileHead::State::kMissing;
    } else if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      head.state = FileHead::State::kNotRegular;
    } else {
      head.state = FileHead::State::kUnreadable;
    }
    return head;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    head.state = FileHead::State::kNotRegular;
    ::close(fd);
    return head;
  }
  head.size = static_cast<std::uint64_t>(st.st_size);
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(head.size, limit));
  head.bytes.assign(wanted, '\0');
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, head.bytes.data() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  const bool closed = ::close(fd) == 0;
  head.state = closed && got == wanted ? FileHead::State::kRegular : FileHead::State::kUnreadable;
  if (head.state != FileHead::State::kRegular) head.bytes.clear();
  return head;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DeleteFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

std::string DataFilePath(const std::string& folder, std::string_view fileName) {
  const std::string exact = folder + std::string(fileName);
  if (FileExists(exact)) return exact;
  if (fileName.empty() || fileName.find('/') != std::string_view::npos) return exact;

  // Catalogue names are Windows-1252 bytes while Linux file names are UTF-8 text.
  std::optional<std::string> utf8;
  if (NeedsConversion(fileName)) {
    utf8 = Utf8From1252(fileName);
    if (FileExists(folder + *utf8)) return folder + *utf8;
  }

  const std::string wanted = UpperCase1252(fileName);
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return exact;
  std::vector<std::string> matches;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    bool same = UpperCase1252(name) == wanted;
    if (!same && utf8 && NeedsConversion(name)) {
      const std::optional<std::string> asAnsi = Utf8To1252(name);
      same = asAnsi && UpperCase1252(*asAnsi) == wanted;
    }
    if (same && FileExists(folder + std::string(name))) matches.emplace_back(name);
  }
  ::closedir(dir);
  if (matches.empty()) return exact;
  // The folder's order is the file system's whim; take the same name on every run.
  return folder + *std::min_element(matches.begin(), matches.end());
}

PrivateTempDir::PrivateTempDir() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "quorvela-XXXXXX").string();
  // mkdtemp creates the folder with mode 0700.
  if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern + "/";
}

PrivateTempDir::~PrivateTempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

}  // namespace qv::platform
