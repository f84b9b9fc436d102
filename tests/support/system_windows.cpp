// clang-format off
#include <windows.h>
// clang-format on
#include <aclapi.h>

#include <memory>

#include "os_windows.h"
#include "system.h"

namespace qv::test {

// Gives the reason, for test logs, that a system feature is missing on Windows. Mode bits and
// permission checks share one text; the trailing return covers any value the switch does not name.
std::string Lacks(SystemThing thing) {
  switch (thing) {
    case SystemThing::kFifo:
      return "Windows has no named pipes in the file system";
    case SystemThing::kSymlink:
      return "symbolic links on Windows need a privilege that users do not have";
    case SystemThing::kFullDevice:
      return "Windows has no device where every write fails";
    case SystemThing::kModeBits:
    case SystemThing::kPermissionChecks:
      return "Windows guards files with access lists, not permission bits";
    case SystemThing::kCaseSensitiveNames:
      return "Windows file names ignore letter case";
    case SystemThing::kByteArguments:
      return "Windows passes arguments as UTF-16 text, so bytes that are not UTF-8 cannot be passed";
  }
  return "unknown";
}

// These stubs report that the feature cannot be made here: false for the makers, ~0u for the
// permission bits, an empty path for the full device, and EndAfter does nothing.
bool MakeFifo(const std::string&) { return false; }
bool MakeSymlink(const std::string&, const std::string&) { return false; }
bool SetPermissions(const std::string&, unsigned) { return false; }
unsigned PermissionBits(const std::string&) { return ~0u; }
void EndAfter(unsigned) {}
std::string FullDevicePath() { return {}; }

// True only when path is a directory whose access list exists, has at least one entry, and every
// entry is an allow entry for the current user or for LocalSystem. Any failing call answers false.
bool IsOwnerOnlyFolder(const std::string& path) {
  const std::optional<std::wstring> wide = platform::os::Wide(path);
  // INVALID_FILE_ATTRIBUTES has every bit set, so a missing path gets past this test and ends
  // instead at the failed security lookup below.
  if (!wide || (::GetFileAttributesW(wide->c_str()) & FILE_ATTRIBUTE_DIRECTORY) == 0) return false;
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  // At least one byte is allocated so new[] stays valid when the size query gave 0; known is then
  // false.
  std::unique_ptr<unsigned char[]> user(new unsigned char[size == 0 ? 1 : size]);
  const bool known = size != 0 && ::GetTokenInformation(token, TokenUser, user.get(), size, &size);
  ::CloseHandle(token);
  if (!known) return false;
  PSID me = reinterpret_cast<TOKEN_USER*>(user.get())->User.Sid;

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // dacl points into descriptor, so descriptor is freed only after the loop has read every entry.
  if (::GetNamedSecurityInfoW(wide->c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                              nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  // Every entry lets the user in, or the system itself (which Wine, keeping no access lists of
  // its own, always names); nobody else, administrators included.
  unsigned char systemSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  // A null access list, which grants everyone access, or an empty one answers false, as does a
  // failure to build the LocalSystem SID.
  bool ownerOnly =
      dacl != nullptr && dacl->AceCount > 0 && ::CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize);
  for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    // A deny entry or any other entry type ends the loop with false.
    ownerOnly = ::GetAce(dacl, i, &ace) && static_cast<ACE_HEADER*>(ace)->AceType == ACCESS_ALLOWED_ACE_TYPE;
    if (ownerOnly) {
      PSID who = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
      ownerOnly = ::EqualSid(who, me) || ::EqualSid(who, systemSid);
    }
  }
  ::LocalFree(descriptor);
  return ownerOnly;
}

bool UnderWine() {
  // Wine's ntdll exports its version; Windows' own does not.
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace qv::test
