#pragma once

// What differs between the operating systems, behind one small interface with one
// implementation per system (os_posix.cpp, os_windows.cpp) chosen by the build. Paths are
// UTF-8 inside the program; each implementation converts them where the system wants another form.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform::os {

// Whether a file can be read, and if not, why: the one answer every reader of files gives.
// kMissing when nothing stands under the name, kNotRegular for a folder, pipe or device,
// kUnreadable when the file cannot be opened or read through.
enum class FileStatus { kOk, kMissing, kNotRegular, kUnreadable };

// A regular file open for reading. It opens without waiting (a pipe or device under the name
// does not hold the open) and only when what it opened is a regular file.
class InputFile {
 public:
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // kOk when open; else why it is not.
  FileStatus Status() const { return status_; }
  // The size of the file when it was opened.
  std::uint64_t Size() const { return size_; }
  // Reads at most `count` bytes: how many it read, 0 at the end of the file, -1 on an error.
  long long Read(char* into, std::size_t count);
  // Closes the file; false when it was not open or closing failed.
  bool Close();

 private:
  FileStatus status_ = FileStatus::kUnreadable;
  std::uint64_t size_ = 0;
  std::intptr_t handle_ = 0;  // the system's handle of the file, while Status() is kOk
};

// An exclusive advisory lock on the file `path` (made, empty, when missing), held while the
// object lives and let go by the system when the process ends, however it ends. It never waits:
// when another holder has it, in this process or another, Held() is false at once. Advisory:
// it keeps out only those who ask for it, such as a second copy of the reader.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool Held() const { return held_; }

 private:
  bool held_ = false;
  std::intptr_t handle_ = 0;  // the system's handle of the lock file, while held
};

// A lock on the file `path` that readers share and a writer holds alone, for a set of files
// that must be read whole or changed whole. A reader opens the file only when it is there and
// never makes it; a writer makes it, empty, when missing. It waits for the other side at most
// `waitMilliseconds`, Held() false afterwards; the system lets it go when the process ends. Like
// FileLock it belongs to the object: a second one in the same process is kept out as another
// process would be.
class SharedFileLock {
 public:
  enum class Mode { kRead, kWrite };
  SharedFileLock(const std::string& path, Mode mode, int waitMilliseconds);
  ~SharedFileLock();
  SharedFileLock(const SharedFileLock&) = delete;
  SharedFileLock& operator=(const SharedFileLock&) = delete;

  bool Held() const { return held_; }

 private:
  bool held_ = false;
  std::intptr_t handle_ = 0;  // the system's handle of the lock file, while held
};

// What identifies the file `path` as it stands now: it changes when another file is put under
// the name (a rename over it) or the file is written; empty when nothing readable stands there.
std::string FileIdentity(const std::string& path);

// From now on the first Ctrl+C (SIGINT, or the console's Ctrl+C and Ctrl+Break on Windows)
// only sets `flag`, for the program to stop at its next safe point; a second one ends the
// program as the system would. `flag` must outlive the program's run.
void StopOnInterrupt(std::atomic<bool>* flag);

// Puts `bytes` in place of the file `path` in one step: they go to a new file beside it,
// which is then renamed over it. On failure `path` is as it was and the new file is gone.
bool WriteAtomically(const std::string& path, std::string_view bytes);

enum class AppendStatus { kAppended, kFailed, kChanged };

// Appends `bytes` to the regular file `path` if it holds `expectedSize` bytes; kChanged, with
// nothing written, when it cannot be opened, is not a regular file or has another size. A
// failed write is undone as far as it can be.
AppendStatus AppendToFile(const std::string& path, std::uint64_t expectedSize, std::string_view bytes);

enum class EntryKind { kNone, kRegularFile, kFolder, kOther };

// What stands under `path`, links followed.
EntryKind KindOf(const std::string& path);

// True unless the system found what stands at `path` under a name that differs from the
// path's last part in letter case only (as Windows does).
bool NamedExactly(const std::string& path);

// True when anything stands under the name itself, a link (broken or not) included.
bool EntryExists(const std::string& path);

// Removes the file or link under `path`, never what a link points to; false when nothing was
// removed (a folder is not removed).
bool RemoveFile(const std::string& path);

// Makes `folder` and every folder above it that is missing; true when a folder stands there
// afterwards.
bool MakeFolders(const std::string& folder);

// Renames the file `from` to `to`, replacing a file there in one step; false when it cannot
// (a folder under `to` included), and then both are as they were.
bool RenameFile(const std::string& from, const std::string& to);

// Flushes the file `path` to the disk, so that a power cut after a rename that names it never
// leaves the name on missing bytes; false when it cannot be opened or flushed.
bool SyncFile(const std::string& path);

// Flushes the entries of `folder` (the names made, renamed and removed in it) to the disk, in
// the order they were changed; false when it cannot be opened or flushed. Where the file system
// keeps its entries in a journal of its own (NTFS), true once the folder is there.
bool SyncFolder(const std::string& folder);

// Gives the file `path` the permissions of the regular file `like`, or, when there is none,
// makes it readable by everyone and writable by its owner (a data folder is there to be read).
// Nothing where files carry no such bits.
void SharePermissions(const std::string& path, const std::string& like);

// The names of the entries of `folder` ("." and ".." left out); empty when it cannot be read.
std::vector<std::string> FolderNames(const std::string& folder);

// A new folder of this running copy's own inside the system's temporary folder, readable and
// writable by its owner only, under a random name that did not exist before (what another
// user planted under that name, a link included, makes the attempt fail, never followed).
// Its path ends in '/'; empty when none could be made.
std::string MakePrivateFolder();

// Removes `folder` and everything in it; links inside are removed, never followed.
void RemoveFolderTree(const std::string& folder);

// The folder of the running program, ending in '/'; empty when it cannot be told.
std::string ProgramFolder();

// The program's arguments as UTF-8, the program's own name left out.
std::vector<std::string> Arguments(int argc, char** argv);

// Standard output and error pass bytes as they are (no line-end translation), and a console
// shows them as UTF-8.
void UseBytesOnStandardStreams();

// The first place of `needle` (not empty) in `haystack`, in time linear in both; null when
// there is none. The C library's memmem where it has one.
const char* FindBytes(std::string_view haystack, std::string_view needle);

// True for a character that separates folders in a path.
bool IsPathSeparator(char c);

// `folder` ending in a separator, ready for a name to be put after it.
inline std::string AsFolder(std::string folder) {
  if (folder.empty() || !IsPathSeparator(folder.back())) folder += '/';
  return folder;
}

}  // namespace qv::platform::os
