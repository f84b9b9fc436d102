#include "files.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "ansi.h"
#include "os.h"

namespace qv::platform {

namespace {

bool NeedsConversion(std::string_view name) {
  return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The first min(size, limit) bytes of an open file; nothing on an error, a failed close or a
// file shorter than it claimed.
std::optional<std::string> ReadHead(os::InputFile& file, std::size_t limit) {
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), limit));
  std::string bytes(wanted, '\0');
  std::size_t got = 0;
  while (got < wanted) {
    const long long n = file.Read(bytes.data() + got, wanted - got);
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (!file.Close() || got < wanted) return std::nullopt;
  return bytes;
}

}  // namespace

std::string FileStatusText(FileStatus status, std::string_view name) {
  const char* why = "";
  switch (status) {
    case FileStatus::kOk:
      return {};
    case FileStatus::kMissing:
      why = "não existe";
      break;
    case FileStatus::kNotRegular:
      why = "não é um arquivo comum";
      break;
    case FileStatus::kUnreadable:
      why = "não pode ser lido";
      break;
  }
  std::string text = "o arquivo ";
  if (!name.empty()) text.append(name).append(" ");
  return text + why;
}

std::optional<FileText> ReadFileText(const std::string& path, std::size_t limit, FileStatus* status, ZeroBytes zeros) {
  const auto fail = [status](FileStatus why) -> std::optional<FileText> {
    if (status != nullptr) *status = why;
    return std::nullopt;
  };
  // A pipe under the name does not hold the open, and only a regular file gets past it.
  os::InputFile file(path);
  if (file.Status() != FileStatus::kOk) return fail(file.Status());
  // One byte past the limit tells a cut text from one that ends there. A sparse file may
  // claim terabytes: the room reserved stays within the limit (and the text cap), and its
  // pages are touched only as bytes arrive.
  const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), SIZE_MAX));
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
    const long long n = file.Read(bytes.data() + got, chunk);
    if (n < 0) failed = true;
    if (n <= 0) break;
    const void* at =
        zeros == ZeroBytes::kKeep ? nullptr : std::memchr(bytes.data() + got, '\0', static_cast<std::size_t>(n));
    if (at != nullptr) {
      got = static_cast<std::size_t>(static_cast<const char*>(at) - bytes.data());
      zero = true;
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  // A failed close or a file shorter than it claimed gives nothing rather than part of it.
  if (!file.Close() || failed || (!zero && got < wanted)) return fail(FileStatus::kUnreadable);
  bytes.resize(std::min(got, limit));
  text.end = zero ? TextEnd::kZeroByte : got > limit ? TextEnd::kLimit : TextEnd::kEndOfFile;
  if (status != nullptr) *status = FileStatus::kOk;
  return text;
}

std::string ReadWholeFile(const std::string& path, std::size_t limit) {
  std::optional<FileText> text = ReadFileText(path, limit);
  return text ? std::move(text->bytes) : std::string();
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes) { return os::WriteAtomically(path, bytes); }

AppendStatus AppendToFile(const std::string& path, std::size_t expectedSize, std::string_view bytes) {
  return os::AppendToFile(path, expectedSize, bytes);
}

FileHead ReadFileHead(const std::string& path, std::size_t limit) {
  FileHead head;
  os::InputFile file(path);
  head.status = file.Status();
  if (head.status != FileStatus::kOk) return head;
  head.size = file.Size();
  std::optional<std::string> bytes = ReadHead(file, limit);
  if (!bytes) head.status = FileStatus::kUnreadable;
  if (bytes) head.bytes = std::move(*bytes);
  return head;
}

bool FileExists(const std::string& path) { return os::KindOf(path) == os::EntryKind::kRegularFile; }

bool DeleteFile(const std::string& path) { return os::RemoveFile(path); }

std::string DataFilePath(const std::string& folder, std::string_view fileName) {
  const std::string exact = folder + std::string(fileName);
  // A file system that ignores letter case finds the file under the asked name too; the name
  // given back is the one the file has.
  if (FileExists(exact) && os::NamedExactly(exact)) return exact;
  if (fileName.empty() || std::any_of(fileName.begin(), fileName.end(), os::IsPathSeparator)) return exact;

  // Catalogue names are Windows-1252 bytes while file names are UTF-8 text in the program.
  std::optional<std::string> utf8;
  if (NeedsConversion(fileName)) {
    utf8 = Utf8From1252(fileName);
    if (FileExists(folder + *utf8) && os::NamedExactly(folder + *utf8)) return folder + *utf8;
  }

  const std::string wanted = UpperCase1252(fileName);
  std::vector<std::string> matches;
  for (const std::string& name : os::FolderNames(folder)) {
    bool same = UpperCase1252(name) == wanted;
    if (!same && utf8 && NeedsConversion(name)) {
      const std::optional<std::string> asAnsi = Utf8To1252(name);
      same = asAnsi && UpperCase1252(*asAnsi) == wanted;
    }
    if (same && FileExists(folder + name)) matches.push_back(name);
  }
  if (matches.empty()) return exact;
  // The folder's order is the file system's whim; take the same name on every run.
  return folder + *std::min_element(matches.begin(), matches.end());
}

PrivateTempDir::PrivateTempDir() : path_(os::MakePrivateFolder()) {}

PrivateTempDir::~PrivateTempDir() {
  if (!path_.empty()) os::RemoveFolderTree(path_);
}

}  // namespace qv::platform
