#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "os.h"

namespace qv::platform::os {

namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  // O_NONBLOCK: a pipe under the name must not hold the open until a writer comes; it has no
  // effect on the reads of the regular file that alone gets past the test below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      status_ = FileStatus::kMissing;
    } else {
      const EntryKind kind = KindOf(path);
      status_ =
          kind == EntryKind::kFolder || kind == EntryKind::kOther ? FileStatus::kNotRegular : FileStatus::kUnreadable;
    }
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
    ::close(fd);
    status_ = FileStatus::kNotRegular;
    return;
  }
  status_ = FileStatus::kOk;
  size_ = static_cast<std::uint64_t>(st.st_size);
  handle_ = fd;
}

InputFile::~InputFile() { Close(); }

long long InputFile::Read(char* into, std::size_t count) {
  if (status_ != FileStatus::kOk) return -1;
  for (;;) {
    const ssize_t n = ::read(static_cast<int>(handle_), into, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

bool InputFile::Close() {
  if (status_ != FileStatus::kOk) return false;
  status_ = FileStatus::kUnreadable;
  return ::close(static_cast<int>(handle_)) == 0;
}

FileLock::FileLock(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  // flock, not fcntl: its lock belongs to the open file, so a second open in the same process
  // is kept out too, and closing some other descriptor of the file never lets it go.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  held_ = true;
  handle_ = fd;
}

FileLock::~FileLock() {
  if (held_) ::close(static_cast<int>(handle_));
}

namespace {

// Byte 0 of a shared lock file is the gate a writer closes first, so that readers coming one
// after another never keep it out; byte 1 is the files' own lock. Open-file-description locks,
// not flock: they lock bytes, and like flock they belong to the open file, not the process.
bool LockByte(int fd, short type, off_t byte) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool LockByteWithin(int fd, short type, off_t byte, std::chrono::steady_clock::time_point deadline) {
  for (;;) {
    if (LockByte(fd, type, byte)) return true;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

std::atomic<bool>* interruptFlag = nullptr;

extern "C" void OnInterruptSignal(int) {
  if (interruptFlag != nullptr) interruptFlag->store(true);
}

}  // namespace

SharedFileLock::SharedFileLock(const std::string& path, Mode mode, int waitMilliseconds) {
  const bool write = mode == Mode::kWrite;
  const int fd = write ? ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644)
                       : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat st {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMilliseconds);
  const short type = write ? F_WRLCK : F_RDLCK;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !LockByteWithin(fd, type, 0, deadline) ||
      !LockByteWithin(fd, type, 1, deadline)) {
    ::close(fd);
    return;
  }
  // A reader opens the gate again at once; a writer keeps it closed until it is done.
  if (!write) LockByte(fd, F_UNLCK, 0);
  held_ = true;
  handle_ = fd;
}

SharedFileLock::~SharedFileLock() {
  if (held_) ::close(static_cast<int>(handle_));
}

std::string FileIdentity(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":" +
         std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) + ":" +
         std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
}

void StopOnInterrupt(std::atomic<bool>* flag) {
  interruptFlag = flag;
  struct sigaction action {};
  action.sa_handler = OnInterruptSignal;
  sigemptyset(&action.sa_mask);
  // The second Ctrl+C finds the system's own handling again.
  action.sa_flags = SA_RESETHAND | SA_RESTART;
  ::sigaction(SIGINT, &action, nullptr);
}

AppendStatus AppendToFile(const std::string& path, std::uint64_t expectedSize, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return AppendStatus::kChanged;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::uint64_t>(st.st_size) != expectedSize) {
    ::close(fd);
    return AppendStatus::kChanged;
  }
  const bool written = WriteAll(fd, bytes);
  if (!written && ::ftruncate(fd, st.st_size) != 0) {
    // Nothing more can be done for the file.
  }
  return ::close(fd) == 0 && written ? AppendStatus::kAppended : AppendStatus::kFailed;
}

bool WriteAtomically(const std::string& path, std::string_view bytes) {
  std::string tempPath = path + ".XXXXXX";
  const int fd = ::mkstemp(tempPath.data());
  if (fd < 0) return false;
  // The new file keeps the permissions of a file it replaces; a new one is its owner's alone.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(fd, old.st_mode & 07777);
  // Flushed before the rename, so that a power cut never leaves the new name on an empty file.
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0 || !written || ::rename(tempPath.c_str(), path.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  return true;
}

EntryKind KindOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return EntryKind::kNone;
  if (S_ISREG(st.st_mode)) return EntryKind::kRegularFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kFolder;
  return EntryKind::kOther;
}

bool NamedExactly(const std::string&) { return true; }

bool EntryExists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool MakeFolders(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1)) {
    ::mkdir(folder.substr(0, slash).c_str(), 0777);
  }
  ::mkdir(folder.c_str(), 0777);
  return KindOf(folder) == EntryKind::kFolder;
}

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems refuse to flush a folder; their entries are written in order anyway.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  return ::close(fd) == 0 && synced;
}

void SharePermissions(const std::string& path, const std::string& like) {
  struct stat old {};
  const mode_t mode = ::stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : 0644;
  ::chmod(path.c_str(), mode);
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

std::string MakePrivateFolder() {
  std::error_code ec;
  std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "quorvela-XXXXXX").string();
  // mkdtemp makes the folder with mode 0700 under a name that did not exist.
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern + "/";
}

void RemoveFolderTree(const std::string& folder) {
  // remove_all removes a symbolic link itself, not what it points to.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || !program.has_parent_path()) return {};
  return AsFolder(program.parent_path().string());
}

std::vector<std::string> Arguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseBytesOnStandardStreams() {}

const char* FindBytes(std::string_view haystack, std::string_view needle) {
  return static_cast<const char*>(::memmem(haystack.data(), haystack.size(), needle.data(), needle.size()));
}

bool IsPathSeparator(char c) { return c == '/'; }

}  // namespace qv::platform::os
