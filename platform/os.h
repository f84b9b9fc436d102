#pragma once

// What differs between the operating systems, behind one small interface with one
// implementation per system (os_posix.cpp, os_windows.cpp) chosen by the build. Paths are
// UTF-8 inside the program; each implementation converts them where the system wants another form.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform::os {

enum class ReadStatus { kOk, kMissing, kFailed };

// Opens `path` for reading without waiting (a pipe or device under the name does not hold the
// open), checks that it opened a regular file, and reads at most `limit` bytes of it.
// kMissing when nothing stands under the name; kFailed when what stands there is not a
// regular file, cannot be opened or read, or gives fewer bytes than its size promised.
ReadStatus ReadRegularFile(const std::string& path, std::size_t limit, std::string& bytes);

// Puts `bytes` in place of the file `path` in one step: they go to a new file beside it,
// which is then renamed over it. On failure `path` is as it was and the new file is gone.
bool WriteAtomically(const std::string& path, std::string_view bytes);

enum class EntryKind { kNone, kRegularFile, kFolder, kOther };

// What stands under `path`, links followed.
EntryKind KindOf(const std::string& path);

// True when anything stands under the name itself, a link (broken or not) included.
bool EntryExists(const std::string& path);

// Removes the file or link under `path`, never what a link points to; false when nothing was
// removed (a folder is not removed).
bool RemoveFile(const std::string& path);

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

// True for a character that separates folders in a path.
bool IsPathSeparator(char c);

// `folder` ending in a separator, ready for a name to be put after it.
inline std::string AsFolder(std::string folder) {
  if (folder.empty() || !IsPathSeparator(folder.back())) folder += '/';
  return folder;
}

}  // namespace qv::platform::os
