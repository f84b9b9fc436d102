/*
 * POSIX versions of the system helpers, each a thin wrapper over one system call. Lacks reports
 * only two gaps, running as the superuser and the lack of a writable /dev/full, so every other
 * SystemThing is taken as available here.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "system.h"

namespace qv::test {

std::string Lacks(SystemThing thing) {
  // The superuser passes permission checks, so tests that expect access to be denied would fail.
  if (thing == SystemThing::kPermissionChecks && ::geteuid() == 0) return "permissions do not bind the superuser";
  if (thing == SystemThing::kFullDevice && ::access("/dev/full", W_OK) != 0) return "this system has no /dev/full";
  return {};
}

bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

bool MakeSymlink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool SetPermissions(const std::string& path, unsigned mode) { return ::chmod(path.c_str(), mode) == 0; }

unsigned PermissionBits(const std::string& path) {
  struct stat st {};
  // ~0u has bits above 0777 set, so it can never be mistaken for a real mode.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : ~0u;
}

// The default action of SIGALRM ends the process. A later call replaces the earlier timer, and 0
// cancels it.
void EndAfter(unsigned seconds) { ::alarm(seconds); }

std::string FullDevicePath() { return "/dev/full"; }

bool IsOwnerOnlyFolder(const std::string& path) {
  struct stat st {};
  // The folder must also belong to this process's effective user; mode 0700 on someone else's
  // folder does not count.
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & 0777) == 0700 &&
         st.st_uid == ::geteuid();
}

// A POSIX build is never running under Wine.
bool UnderWine() { return false; }

}  // namespace qv::test
