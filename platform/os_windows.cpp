// clang-format off
#include <windows.h>
// clang-format on
#include "os_windows.h"

#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "os.h"

namespace qv::platform::os {

std::optional<std::wstring> Wide(std::string_view utf8) {
  // A NUL would cut the name short in the c_str() handed to the system and reach another name, so
  // text holding one is refused. The size limit keeps the count within the int that the conversion
  // calls take.
  if (utf8.find('\0') != std::string_view::npos || utf8.size() > 0x7fffffff) return std::nullopt;
  // The conversion calls treat a zero length as a failure, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // With no buffer the call only measures, returning how many UTF-16 units the text needs.
  // MB_ERR_INVALID_CHARS makes a malformed byte sequence fail instead of being replaced.
  const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  // The second call fills the string sized by the first; any other count is taken as a failure.
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length) != length) {
    return std::nullopt;
  }
  return wide;
}

// Converts UTF-16 back to UTF-8 with the same two calls, measure then fill. WC_ERR_INVALID_CHARS
// makes an unpaired surrogate fail instead of turning into a replacement character.
std::optional<std::string> Utf8(std::wstring_view wide) {
  if (wide.size() > 0x7fffffff) return std::nullopt;
  if (wide.empty()) return std::string();
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::nullopt;
  std::string utf8(static_cast<std::size_t>(length), '\0');
  if (::WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), size, utf8.data(), length, nullptr, nullptr) !=
      length) {
    return std::nullopt;
  }
  return utf8;
}

namespace {

// Deleter that lets Handle close a system handle when it leaves scope, so every early return below
// closes whatever was opened.
struct HandleCloser {
  void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. Mapping it to null makes a failed
// open test false and keeps the deleter from closing a handle that was never opened.
Handle Wrap(HANDLE handle) { return Handle(handle == INVALID_HANDLE_VALUE ? nullptr : handle); }

// Both codes mean nothing stands under the name: either the last part is absent or a folder on the
// way to it is.
bool IsMissing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Hex digits from the system's random number generator; empty when it gives none.
std::wstring RandomName(std::size_t bytes) {
  unsigned char random[32] = {};
  // The request is clamped to the 32-byte buffer. Each byte gives two hex digits, so RandomName(6)
  // yields 12 characters and RandomName(8) yields 16.
  bytes = std::min(bytes, sizeof random);
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, random, static_cast<ULONG>(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return {};
  }
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring name;
  for (std::size_t i = 0; i < bytes; ++i) {
    // High nibble first, then low, so a byte 0xa7 gives "a7".
    name += kHex[random[i] >> 4];
    name += kHex[random[i] & 15];
  }
  return name;
}

// Turns backslashes into slashes, so paths handed back to the program use the single separator
// that the rest of the code appends.
std::string WithForwardSlashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a DWORD count, so writes go in pieces of at most 1 GiB (1 << 30 bytes). A
    // write that reports zero bytes counts as a failure rather than looping forever.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    if (!::WriteFile(file, bytes.data(), chunk, &done, nullptr) || done == 0) return false;
    bytes.remove_prefix(done);
  }
  return true;
}

// A security descriptor that lets the current user alone in, for itself and what it will hold.
struct OwnerOnly {
  // Stays null when any step below fails; users test it before building security attributes from
  // it.
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  OwnerOnly() {
    HANDLE token = nullptr;
    // The TokenUser entry of this process's token holds the SID of the account it runs as.
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return;
    const Handle tokenHandle(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return;
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[size]);
    if (!::GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) return;
    LPWSTR sid = nullptr;
    if (!::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) return;
    // The SID is spliced into SDDL text. P protects the access list from entries inherited from
    // the parent, and OICI passes the single full-access entry on to files and subfolders made
    // inside.
    const std::wstring sddl = L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")";
    ::LocalFree(sid);
    // The system allocates the binary descriptor; the destructor frees it with LocalFree. On
    // failure it is reset to null, so nothing half-made is used.
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
      descriptor = nullptr;
    }
  }
  ~OwnerOnly() {
    if (descriptor != nullptr) ::LocalFree(descriptor);
  }
  // A copy would free the same descriptor twice, so copying is deleted.
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
};

// Builds the search pattern that lists a folder: C:\data becomes C:\data\*, and an empty folder
// means the current one, .\*.
std::wstring FolderPattern(const std::wstring& folder) {
  std::wstring pattern = folder.empty() ? L"." : folder;
  if (pattern.back() != L'/' && pattern.back() != L'\\') pattern += L'\\';
  return pattern + L'*';
}

// Every listing includes these two entries. Skipping them keeps a recursive walk from climbing out
// of the folder or looping on itself.
bool IsDotName(const wchar_t* name) { return std::wstring_view(name) == L"." || std::wstring_view(name) == L".."; }

// Removes depth first: each subfolder is emptied before RemoveDirectoryW, which takes only empty
// folders, and the folder itself goes last. Failures are ignored, so what cannot be removed stays
// behind.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      ::FindFirstFileExW(FolderPattern(folder).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      if (IsDotName(entry.cFileName)) continue;
      // Names are joined with a backslash whatever separator folder already uses; Windows accepts
      // both mixed.
      const std::wstring path = folder + L'\\' + entry.cFileName;
      const DWORD attributes = entry.dwFileAttributes;
      if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        // A junction or a link to a folder goes as itself; its target is not entered.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) RemoveTree(path);
        ::RemoveDirectoryW(path.c_str());
      } else {
        // DeleteFileW refuses a read-only file, so that attribute is cleared first.
        if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(path.c_str());
      }
    } while (::FindNextFileW(find, &entry));
    ::FindClose(find);
  }
  ::RemoveDirectoryW(folder.c_str());
}

}  // namespace

InputFile::InputFile(const std::string& path) {
  // A name that is not UTF-8 cannot stand for any file.
  const std::optional<std::wstring> wide = Wide(path);
  // An empty name is reported as missing rather than being passed to CreateFileW.
  if (!wide || wide->empty()) {
    status_ = FileStatus::kMissing;
    return;
  }
  // A busy pipe under the name fails the open at once rather than waiting; the type test
  // below turns away any pipe or device that does open.
  Handle file = Wrap(::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) {
    // GetLastError is read first, before any other call can overwrite the open's error.
    if (IsMissing(::GetLastError())) {
      status_ = FileStatus::kMissing;
    } else {
      // A folder cannot be opened this way without backup semantics, so it lands here and is
      // reported as kNotRegular; any other failure is kUnreadable.
      const DWORD attributes = ::GetFileAttributesW(wide->c_str());
      status_ = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0
                    ? FileStatus::kNotRegular
                    : FileStatus::kUnreadable;
    }
    return;
  }
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  // FILE_TYPE_DISK turns away pipes, consoles and character devices that did open, and the
  // attribute test turns away folders. Returning here closes the handle through its Handle.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(file.get(), &size) ||
      size.QuadPart < 0) {
    status_ = FileStatus::kNotRegular;
    return;
  }
  status_ = FileStatus::kOk;
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  // release() passes ownership from the Handle to handle_; from here on only Close() closes it.
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

InputFile::~InputFile() { Close(); }

long long InputFile::Read(char* into, std::size_t count) {
  if (status_ != FileStatus::kOk) return -1;
  DWORD n = 0;
  // ReadFile takes a DWORD count, so one call reads at most 1 GiB. Success with zero bytes read
  // means the end of the file.
  const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), into, chunk, &n, nullptr)) return -1;
  return n;
}

bool InputFile::Close() {
  if (status_ != FileStatus::kOk) return false;
  // The status drops before the handle is closed, so a second Close(), or the destructor after an
  // explicit Close(), returns false without closing twice.
  status_ = FileStatus::kUnreadable;
  return ::CloseHandle(reinterpret_cast<HANDLE>(handle_)) != 0;
}

FileLock::FileLock(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return;
  // OPEN_ALWAYS makes the lock file when it is missing. The wide share mode lets others open it,
  // because the byte lock, not the share mode, does the keeping out.
  Handle file = Wrap(::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK) return;
  // The lock belongs to the handle: a second handle, in this process or another, is kept out.
  OVERLAPPED at{};
  // Locks byte 0 exclusively. LOCKFILE_FAIL_IMMEDIATELY turns a lock held elsewhere into a failure
  // instead of a wait, and the Handle closes the file on that return.
  if (!::LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) return;
  held_ = true;
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

FileLock::~FileLock() {
  if (!held_) return;
  // Unlocks the same one-byte range at offset 0 that the constructor locked, then closes the
  // handle.
  OVERLAPPED at{};
  ::UnlockFileEx(reinterpret_cast<HANDLE>(handle_), 0, 1, 0, &at);
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

namespace {

// Byte 0 of a shared lock file is the gate a writer closes first, so that readers coming one
// after another never keep it out; byte 1 is the files' own lock.
bool LockByteWithin(HANDLE file, bool write, DWORD byte, ULONGLONG deadline) {
  // Retries a non-blocking lock until the deadline. Without LOCKFILE_EXCLUSIVE_LOCK the lock is
  // shared, so readers can hold a byte together.
  for (;;) {
    OVERLAPPED at{};
    at.Offset = byte;
    if (::LockFileEx(file, (write ? LOCKFILE_EXCLUSIVE_LOCK : 0) | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
      return true;
    // Only ERROR_LOCK_VIOLATION, a conflicting lock held through another handle, is worth waiting
    // out. The deadline is checked after a try, so a wait of 0 still tries once.
    if (::GetLastError() != ERROR_LOCK_VIOLATION || ::GetTickCount64() >= deadline) return false;
    ::Sleep(1);
  }
}

// Set by StopOnInterrupt and read by the console handler, which the system runs on a thread of its
// own; hence interruptedOnce is atomic too.
std::atomic<bool>* interruptFlag = nullptr;
std::atomic<bool> interruptedOnce = false;

BOOL WINAPI OnConsoleControl(DWORD event) {
  // Other events, such as closing the console, return FALSE and pass on to the next handler.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The second one goes on to the system's handler, which ends the program.
  if (interruptedOnce.exchange(true)) return FALSE;
  if (interruptFlag != nullptr) interruptFlag->store(true);
  return TRUE;
}

}  // namespace

SharedFileLock::SharedFileLock(const std::string& path, Mode mode, int waitMilliseconds) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return;
  const bool write = mode == Mode::kWrite;
  // A reader asks for read access and OPEN_EXISTING, so it never makes the file; a writer asks for
  // write access and OPEN_ALWAYS.
  Handle file = Wrap(::CreateFileW(wide->c_str(), write ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file || ::GetFileType(file.get()) != FILE_TYPE_DISK) return;
  // A negative wait counts as 0, which still gives each byte one try.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(waitMilliseconds < 0 ? 0 : waitMilliseconds);
  // Byte 0 first, then byte 1, against one deadline, so the whole wait stays within
  // waitMilliseconds rather than twice that.
  if (!LockByteWithin(file.get(), write, 0, deadline)) return;
  if (!LockByteWithin(file.get(), write, 1, deadline)) {
    // Byte 1 could not be had, so the gate at byte 0 is opened again before the Handle closes the
    // file on return.
    OVERLAPPED at{};
    ::UnlockFileEx(file.get(), 0, 1, 0, &at);
    return;
  }
  // A reader holding byte 1 no longer needs the gate. Letting it go lets a waiting writer close
  // the gate while current readers finish.
  if (!write) {
    // An OVERLAPPED left at zero names offset 0, the gate byte.
    OVERLAPPED at{};
    ::UnlockFileEx(file.get(), 0, 1, 0, &at);
  }
  held_ = true;
  handle_ = reinterpret_cast<std::intptr_t>(file.release());
}

SharedFileLock::~SharedFileLock() {
  if (!held_) return;
  // Closing the handle lets its locks go.
  ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::string FileIdentity(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return {};
  // Access 0 asks for metadata only, which is all GetFileInformationByHandle needs.
  const Handle file = Wrap(::CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  BY_HANDLE_FILE_INFORMATION info;
  if (!file || !::GetFileInformationByHandle(file.get(), &info)) return {};
  // Joins the volume serial, the file index, the size and the last-write time. A rename of another
  // file over the name changes the index, and a write changes the time or size.
  return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) + "." +
         std::to_string(info.nFileIndexLow) + ":" + std::to_string(info.nFileSizeHigh) + "." +
         std::to_string(info.nFileSizeLow) + ":" + std::to_string(info.ftLastWriteTime.dwHighDateTime) + "." +
         std::to_string(info.ftLastWriteTime.dwLowDateTime);
}

bool SyncFolder(const std::string& folder) {
  // The renames are written through already (RenameFile); a folder's handle is flushed where
  // the file system allows it, and a refusal is no failure of the order.
  const std::optional<std::wstring> wide = Wide(folder.empty() ? std::string(".") : folder);
  if (!wide) return false;
  // Opening a folder needs FILE_FLAG_BACKUP_SEMANTICS. The result of FlushFileBuffers is ignored,
  // so the answer rests only on whether a folder stands there.
  const Handle handle = Wrap(::CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (handle) ::FlushFileBuffers(handle.get());
  return KindOf(folder.empty() ? std::string(".") : folder) == EntryKind::kFolder;
}

void StopOnInterrupt(std::atomic<bool>* flag) {
  // The flag is stored before the handler is registered, so the first event already finds it.
  interruptFlag = flag;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

AppendStatus AppendToFile(const std::string& path, std::uint64_t expectedSize, std::string_view bytes) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return AppendStatus::kChanged;
  const Handle file =
      Wrap(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return AppendStatus::kChanged;
  BY_HANDLE_FILE_INFORMATION info;
  LARGE_INTEGER size;
  // A read-only file counts as changed too, alongside a folder, pipe or device, or another size.
  // The Handle closes the file on each return.
  if (::GetFileType(file.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0 ||
      !::GetFileSizeEx(file.get(), &size) || static_cast<std::uint64_t>(size.QuadPart) != expectedSize) {
    return AppendStatus::kChanged;
  }
  LARGE_INTEGER end{};
  // The pointer moves to the end after the size check. On a failed write it goes back to the old
  // size, and SetEndOfFile cuts off any part already written.
  const bool written = ::SetFilePointerEx(file.get(), end, nullptr, FILE_END) && WriteAll(file.get(), bytes);
  if (!written && ::SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN)) ::SetEndOfFile(file.get());
  // The file is closed by the Handle after this return, so the result of closing does not reach
  // the status.
  return written ? AppendStatus::kAppended : AppendStatus::kFailed;
}

bool WriteAtomically(const std::string& path, std::string_view bytes) {
  const std::optional<std::wstring> target = Wide(path);
  if (!target || target->empty()) return false;
  // Windows refuses to replace a read-only file; Wine run by the superuser would not.
  const DWORD attributes = ::GetFileAttributesW(target->c_str());
  // A read-only target is refused before any new file is made, so nothing is left to clean up.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) return false;
  std::wstring tempPath;
  Handle temp;
  // CREATE_NEW: a name that exists already, a planted link included, is never opened.
  for (int attempt = 0; attempt < 8 && !temp; ++attempt) {
    const std::wstring suffix = RandomName(6);
    if (suffix.empty()) return false;
    // The new file sits beside the target, for example data.txt.~3f09a1c2b4e7, so the move stays
    // within one folder and volume.
    tempPath = *target + L".~" + suffix;
    // Share mode 0 keeps every other opener out while the bytes are written.
    temp = Wrap(::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!temp && ::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
  }
  if (!temp) return false;
  // Flushed before the move, so that a power cut never leaves the new name on an empty file.
  const bool written = WriteAll(temp.get(), bytes) && ::FlushFileBuffers(temp.get()) != 0;
  // release() hands the handle over so it is closed exactly once, here, where the result can be
  // checked before the move.
  const bool closed = ::CloseHandle(temp.release()) != 0;
  // A read-only file or a folder under the name refuses the move and stays as it was.
  if (!written || !closed ||
      !::MoveFileExW(tempPath.c_str(), target->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ::DeleteFileW(tempPath.c_str());
    return false;
  }
  return true;
}

EntryKind KindOf(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return EntryKind::kNone;
  // Asking for attributes only; BACKUP_SEMANTICS lets a folder open too. Links are followed.
  const Handle entry =
      Wrap(::CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!entry) {
    // When the open fails for another reason, something that still has attributes counts as
    // kOther; otherwise nothing stands there.
    if (IsMissing(::GetLastError())) return EntryKind::kNone;
    return ::GetFileAttributesW(wide->c_str()) == INVALID_FILE_ATTRIBUTES ? EntryKind::kNone : EntryKind::kOther;
  }
  BY_HANDLE_FILE_INFORMATION info;
  // Anything not on disk, such as a pipe or device, is kOther.
  if (::GetFileType(entry.get()) != FILE_TYPE_DISK || !::GetFileInformationByHandle(entry.get(), &info)) {
    return EntryKind::kOther;
  }
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::kFolder : EntryKind::kRegularFile;
}

bool NamedExactly(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  // Wildcards are refused because the search would match them against other names.
  if (!wide || wide->empty() || wide->find_first_of(L"*?") != std::wstring::npos) return false;
  WIN32_FIND_DATAW entry;
  // The search returns the name as it is stored, for comparison with the last part of the path:
  // Readme.TXT stored as README.txt gives false, and so does a failed search.
  const HANDLE find = ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return false;
  ::FindClose(find);
  // With no separator the whole path is the name; otherwise it is the part after the last slash or
  // backslash.
  const std::size_t slash = wide->find_last_of(L"/\\");
  return wide->substr(slash == std::wstring::npos ? 0 : slash + 1) == entry.cFileName;
}

bool EntryExists(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  // GetFileAttributesW answers for the name itself, so a broken link counts as existing.
  return wide && !wide->empty() && ::GetFileAttributesW(wide->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeFolders(const std::string& folder) {
  const std::optional<std::wstring> wide = Wide(folder);
  if (!wide || wide->empty()) return false;
  // Every prefix that ends before a separator, the drive and the share included: those that
  // stand already fail, which is no matter.
  for (std::size_t at = 1; at < wide->size(); ++at) {
    // Starting at 1 skips a leading separator. For C:\a\b it tries C:, then C:\a, then the whole
    // path below.
    if ((*wide)[at] == L'/' || (*wide)[at] == L'\\') ::CreateDirectoryW(wide->substr(0, at).c_str(), nullptr);
  }
  ::CreateDirectoryW(wide->c_str(), nullptr);
  // Success is judged by what stands there afterwards, so a folder that already existed counts as
  // made.
  return KindOf(folder) == EntryKind::kFolder;
}

bool RenameFile(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> wideFrom = Wide(from);
  const std::optional<std::wstring> wideTo = Wide(to);
  if (!wideFrom || !wideTo || wideFrom->empty() || wideTo->empty()) return false;
  // Write-through: the rename is on the disk when the call returns, in the order asked.
  return ::MoveFileExW(wideFrom->c_str(), wideTo->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool SyncFile(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return false;
  // FlushFileBuffers needs a handle with write access, hence GENERIC_WRITE.
  const Handle file =
      Wrap(::CreateFileW(wide->c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && ::FlushFileBuffers(file.get()) != 0;
}

void SharePermissions(const std::string&, const std::string&) {}

bool RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = Wide(path);
  if (!wide || wide->empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  // Nothing under the name means nothing was removed.
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // A link to a folder is removed as a link; a real folder is not a file.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && ::RemoveDirectoryW(wide->c_str());
  }
  return ::DeleteFileW(wide->c_str()) != 0;
}

std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::optional<std::wstring> wide = Wide(folder);
  // An empty name is allowed here, since FolderPattern turns it into a listing of the current
  // folder.
  if (!wide) return names;
  WIN32_FIND_DATAW entry;
  const HANDLE find =
      ::FindFirstFileExW(FolderPattern(*wide).c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    if (IsDotName(entry.cFileName)) continue;
    // A name that does not convert to UTF-8 is left out rather than failing the whole listing.
    if (std::optional<std::string> name = Utf8(entry.cFileName)) names.push_back(std::move(*name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

std::string MakePrivateFolder() {
  wchar_t base[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, base);
  // The length excludes the terminator. A value over MAX_PATH means the path did not fit the
  // buffer, so it is refused.
  if (length == 0 || length > MAX_PATH) return {};
  const OwnerOnly ownerOnly;
  if (ownerOnly.descriptor == nullptr) return {};
  // The descriptor limits the new folder to the current user; FALSE keeps its handle from being
  // inherited.
  SECURITY_ATTRIBUTES attributes{sizeof attributes, ownerOnly.descriptor, FALSE};
  // CreateDirectoryW fails on any name that exists, a planted link or junction included.
  for (int attempt = 0; attempt < 8; ++attempt) {
    const std::wstring suffix = RandomName(8);
    if (suffix.empty()) return {};
    // The system's temporary path already ends in a backslash, so the prefix and 16 hex digits
    // from 8 random bytes follow it directly.
    const std::wstring folder = std::wstring(base, length) + L"quorvela-" + suffix;
    if (::CreateDirectoryW(folder.c_str(), &attributes)) {
      const std::optional<std::string> utf8 = Utf8(folder);
      // A path that cannot be returned as UTF-8 is useless to the caller, so the new folder is
      // removed again.
      if (!utf8) {
        ::RemoveDirectoryW(folder.c_str());
        return {};
      }
      // Returned with forward slashes and a final "/", ready for a name to be appended.
      return WithForwardSlashes(*utf8) + "/";
    }
    // Only a name that exists already is worth another try.
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
  }
  return {};
}

void RemoveFolderTree(const std::string& folder) {
  std::optional<std::wstring> wide = Wide(folder);
  if (!wide) return;
  while (!wide->empty() && (wide->back() == L'/' || wide->back() == L'\\')) wide->pop_back();
  if (wide->empty()) return;
  const DWORD attributes = ::GetFileAttributesW(wide->c_str());
  // Only a folder is removed; a file under the name is left alone.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return;
  // A link or junction to a folder is removed itself, and its target is never entered.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::RemoveDirectoryW(wide->c_str());
    return;
  }
  RemoveTree(*wide);
}

std::string ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A length equal to the buffer size means the path was cut short, so the buffer doubles from
    // MAX_PATH (260) until its size reaches 32768.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
  const std::optional<std::string> utf8 = Utf8(path);
  if (!utf8) return {};
  const std::string program = WithForwardSlashes(*utf8);
  const std::size_t slash = program.rfind('/');
  // The path is cut after the last slash, which is kept, so C:/bin/qv.exe gives C:/bin/.
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::vector<std::string> Arguments(int argc, char** argv) {
  // The arguments as typed, not as the ANSI code page could render them.
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> args;
    bool converted = true;
    // Index 0 holds the program's name, so the loop starts at 1. One argument that fails to
    // convert ends the loop, and the narrow argv is then used for all of them.
    for (int i = 1; i < count && converted; ++i) {
      std::optional<std::string> arg = Utf8(wide[i]);
      converted = arg.has_value();
      if (converted) args.push_back(std::move(*arg));
    }
    ::LocalFree(wide);
    if (converted) return args;
  }
  // Fallback when the wide command line cannot be split or converted.
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

namespace {

// A console shows UTF-8 while the program runs and gets its own code page back at the end.
struct Utf8Console {
  // The code page to restore at exit; 0 means nothing was changed, so nothing is restored.
  UINT previous = 0;
  Utf8Console() {
    DWORD mode = 0;
    // GetConsoleMode fails for a file or pipe, so the code page is changed only when output or
    // error is a console.
    if (!::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) &&
        !::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode)) {
      return;
    }
    previous = ::GetConsoleOutputCP();
    // When the switch fails, previous is cleared so the destructor leaves the code page alone.
    if (previous != 0 && !::SetConsoleOutputCP(CP_UTF8)) previous = 0;
  }
  ~Utf8Console() {
    if (previous != 0) ::SetConsoleOutputCP(previous);
  }
  Utf8Console(const Utf8Console&) = delete;
  Utf8Console& operator=(const Utf8Console&) = delete;
};

}  // namespace

void UseBytesOnStandardStreams() {
  // Flushed first, so bytes already buffered go out under the old mode before the switch.
  std::fflush(stdout);
  std::fflush(stderr);
  // _O_BINARY stops the C runtime from turning each \n into \r\n.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A function-local static is made once, on the first call, and its destructor restores the code
  // page when the program exits.
  static const Utf8Console console;
}

const char* FindBytes(std::string_view haystack, std::string_view needle) {
  // Knuth, Morris and Pratt: each byte of the haystack is passed once.
  if (needle.empty() || needle.size() > haystack.size()) return needle.empty() ? haystack.data() : nullptr;
  // border[i] is the length of the longest proper prefix of needle[0..i] that is also its suffix:
  // for abab it is 0, 0, 1, 2.
  std::vector<std::size_t> border(needle.size(), 0);
  for (std::size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = border[k - 1];
    if (needle[i] == needle[k]) ++k;
    border[i] = k;
  }
  // On a mismatch k falls back to the next border instead of i moving back, so each haystack byte
  // is examined once.
  for (std::size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = border[k - 1];
    if (haystack[i] == needle[k]) ++k;
    // The k matched bytes end at i, so the match starts at i + 1 - k: abab matched at indices 3 to
    // 6 gives 6 + 1 - 4 = 3.
    if (k == needle.size()) return haystack.data() + i + 1 - k;
  }
  return nullptr;
}

// Windows takes both slash and backslash between folders.
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace qv::platform::os
