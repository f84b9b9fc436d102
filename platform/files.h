#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "os.h"

namespace qv::platform {

// The most a header or data text may hold.
inline constexpr std::size_t kMaxWholeFileBytes = 1'000'001;

// The most an INI file (the catalogue, an index, the search results) or a search text may
// hold. A real code's search text is about 1 MB; the cap keeps a crafted file from taking all
// memory.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;

// Where the text of a file read whole ends.
enum class TextEnd {
  kEndOfFile,  // the text is the whole file
  kZeroByte,   // the file goes on after a zero byte, which ends its text
  kLimit,      // the file goes on past the limit: the text is cut there
};

struct FileText {
  std::string bytes;
  TextEnd end = TextEnd::kEndOfFile;
};

using os::FileStatus;

// Why a file cannot be read, in the words of every message that says so: "o arquivo", its
// name when given, and the reason ("não existe", "não é um arquivo comum", "não pode ser
// lido"). Empty for FileStatus::kOk.
std::string FileStatusText(FileStatus status, std::string_view name = {});

// Whether a zero byte ends the text (data files) or is a byte like any other (a UTF-16 page).
enum class ZeroBytes { kEndText, kKeep };

// The one reader of whole files. It opens without waiting (a pipe under the name does not hold
// it), accepts only a regular file, and reads until the first zero byte or `limit` bytes,
// whichever comes first, and no further (with ZeroBytes::kKeep, until `limit` bytes). Nothing
// when the file is missing or cannot be read (not a regular file, no access, an error, a file
// that shrinks while it is read); `status`, when given, then says which (kOk on success).
std::optional<FileText> ReadFileText(const std::string& path, std::size_t limit, FileStatus* status = nullptr,
                                     ZeroBytes zeros = ZeroBytes::kEndText);

// A header or data text: at most its first `limit` bytes, up to the first zero byte; the empty
// string when the file cannot be read.
std::string ReadWholeFile(const std::string& path, std::size_t limit = kMaxWholeFileBytes);

// The one writer of whole files: the bytes go to a new file beside `path`, which then replaces
// it, so that no reader ever sees half a file and a failure leaves the old one whole. An
// existing file's permissions are kept; a new one is readable by its owner only. False when
// any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// The system's answer is the answer: one enum for both.
using os::AppendStatus;

// Appends the bytes to the regular file `path` if it holds `expectedSize` bytes, and nothing
// else (kChanged) when it cannot be opened, is not a regular file, or is of another size. A failed write is
// undone as far as it can be.
AppendStatus AppendToFile(const std::string& path, std::size_t expectedSize, std::string_view bytes);
// What a checker of data files sees of one file: whether it can be read, its size, and its
// first bytes exactly as they are, zero bytes included.
struct FileHead {
  FileStatus status = FileStatus::kMissing;
  std::uint64_t size = 0;  // of the whole file
  std::string bytes;       // its first min(size, limit) bytes
};
// Reads at most `limit` bytes, whatever the file's size; never waits on a pipe.
FileHead ReadFileHead(const std::string& path, std::size_t limit);

// True only for an existing regular file (a folder of that name does not count).
bool FileExists(const std::string& path);

// Deletes a file; false when it could not be deleted (missing included).
bool DeleteFile(const std::string& path);

// Data sets are often made on Windows: the path of `fileName` inside `folder` (which ends in
// '/'), under its exact name when a file of that name exists, else under the first name in
// the folder that equals it without regard to letter case, else the exact name.
std::string DataFilePath(const std::string& folder, std::string_view fileName);

// A folder of this running copy's own inside the system's temporary folder, readable and
// writable by its owner only, removed with its content when the object goes away.
class PrivateTempDir {
 public:
  PrivateTempDir();
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  // Ends in '/'; empty when the folder could not be created.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace qv::platform
