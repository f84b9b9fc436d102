#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/ansi.h"

namespace qv::platform {

namespace {

bool NeedsConversion(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

}  // namespace

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  // O_NONBLOCK: a pipe under the name must not hold the open until a writer comes; it has no
  // effect on the reads of the regular file that alone gets past the test below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    return {};
  }
  const std::size_t wanted = std::min(static_cast<std::size_t>(st.st_size), limit);
  std::string bytes(wanted, '\0');
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t n = ::read(fd, bytes.data() + got, wanted - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // A short read or a failed close gives nothing rather than part of the file.
  if (::close(fd) != 0 || got < wanted) return {};
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  return bytes;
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
