#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qv::platform {

// The most a header or data text may hold.
inline constexpr std::size_t kMaxWholeFileBytes = 1'000'001;

// The file's bytes up to its first zero byte; the empty string on any failure (missing,
// unreadable, not a regular file, short read). A larger file yields its first `limit` bytes.
std::string ReadWholeFile(const std::string& path, std::size_t limit = kMaxWholeFileBytes);

// What a checker of data files sees of one file: whether it can be read, its size, and its
// first bytes exactly as they are, zero bytes included.
struct FileHead {
  enum class State { kRegular, kMissing, kNotRegular, kUnreadable };
  State state = State::kMissing;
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
