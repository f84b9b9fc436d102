#pragma once

// What a test may need of the operating system that not every system has. A test that needs
// one of these starts with QV_SKIP_WITHOUT(thing): on a system without it, the test is
// skipped with the reason, and the calls below are never made.

#include <gtest/gtest.h>

#include <string>

namespace qv::test {

enum class SystemThing {
  kFifo,                // named pipes in the file system
  kSymlink,             // symbolic links that anyone may make
  kFullDevice,          // /dev/full, where every write fails for want of space
  kModeBits,            // owner/group/other permission bits on files and folders
  kPermissionChecks,    // permission bits that deny this user (not the superuser) access
  kCaseSensitiveNames,  // file names that differ in letter case only name different files
  kByteArguments,       // program arguments that are bytes, not necessarily UTF-8 text
};

// Why this system cannot give `thing` to a test now; empty when it can.
std::string Lacks(SystemThing thing);

#define QV_SKIP_WITHOUT(thing)                                                                         \
  if (const std::string qvLacks = ::qv::test::Lacks(::qv::test::SystemThing::thing); !qvLacks.empty()) \
  GTEST_SKIP() << qvLacks

// Each is true when it worked.
bool MakeFifo(const std::string& path);
bool MakeSymlink(const std::string& target, const std::string& link);
bool SetPermissions(const std::string& path, unsigned mode);

// The permission bits of `path` (mode & 0777); ~0u when it cannot be told.
unsigned PermissionBits(const std::string& path);

// Ends the process with a signal after `seconds`, so that a test that would wait for ever fails.
void EndAfter(unsigned seconds);

// A path where every write fails for want of space.
std::string FullDevicePath();

// True when `path` is a folder that only its owner may enter, read or write.
bool IsOwnerOnlyFolder(const std::string& path);

// True when this Windows program runs under Wine (never on another system).
bool UnderWine();

}  // namespace qv::test
