// What only Windows has: devices and named pipes under file names, read-only files, and the
// backslash between folders.

// clang-format off
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "os.h"
#include "temp_dir.h"

namespace qv::platform::os {
namespace {

namespace fs = std::filesystem;

// Uses the same UTF-8 conversion as the portable tests, so names are not read in the active code
// page.
fs::path FsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// Clears every write bit, which on Windows std::filesystem turns into the read-only attribute.
// Without an error_code a failure throws and fails the test.
void MakeReadOnly(const std::string& path) {
  fs::permissions(FsPath(path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST(OsWindows, ADeviceUnderAFileNameIsNotRead) {
  const test::TempDir dir;
  // Each of the three names, bare, inside a folder and with an extension, must be refused as not a
  // regular file.
  for (const std::string& name : {std::string("NUL"), dir.Path() + "NUL", dir.Path() + "nul.dat"}) {
    InputFile file(name);
    EXPECT_EQ(file.Status(), FileStatus::kNotRegular) << name;
    EXPECT_NE(KindOf(name), EntryKind::kRegularFile) << name;
  }
}

TEST(OsWindows, ANamedPipeIsNotReadAndDoesNotHoldTheOpen) {
  // The process id in the name keeps concurrent test runs from sharing one pipe.
  const std::string name = "\\\\.\\pipe\\quorvela-test-" + std::to_string(::GetCurrentProcessId());
  const HANDLE server =
      ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0, 0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  // The one instance takes the first client; the second finds the pipe busy and fails at once.
  InputFile first(name);
  EXPECT_EQ(first.Status(), FileStatus::kNotRegular);
  InputFile second(name);
  EXPECT_NE(second.Status(), FileStatus::kOk);
  ::CloseHandle(server);
}

// 15 is the file's current size, so the append can fail only because the file is read-only. No
// replace, append or removal may change the file, and no temporary file may be left beside it.
TEST(OsWindows, AReadOnlyFileIsNotReplacedAndNothingIsLeftBeside) {
  const test::TempDir dir;
  const std::string path = dir.Write("~temp.ini", "[indice]\r\n1=a\r\n");
  MakeReadOnly(path);
  EXPECT_FALSE(WriteAtomically(path, "novo"));
  EXPECT_EQ(AppendToFile(path, 15, "2=b\r\n"), AppendStatus::kChanged);
  EXPECT_EQ(dir.Read("~temp.ini"), "[indice]\r\n1=a\r\n");
  EXPECT_EQ(FolderNames(dir.Path()), std::vector<std::string>{"~temp.ini"});
  EXPECT_FALSE(RemoveFile(path));
}

// The read-only file must be removed too, or the folder holding it would remain.
TEST(OsWindows, RemoveFolderTreeRemovesReadOnlyFilesToo) {
  const std::string folder = MakePrivateFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(WriteAtomically(folder + "~temp.rtf", "x"));
  MakeReadOnly(folder + "~temp.rtf");
  RemoveFolderTree(folder);
  EXPECT_FALSE(EntryExists(folder));
}

// KindOf finds the file under any letter case, so only NamedExactly tells that LEI.DAT is not how
// the name is written on disk.
TEST(OsWindows, NamedExactlyTellsALetterCaseTheFileDoesNotHave) {
  const test::TempDir dir;
  dir.Write("Lei.dat", "x");
  EXPECT_EQ(KindOf(dir.Path() + "LEI.DAT"), EntryKind::kRegularFile);
  EXPECT_TRUE(NamedExactly(dir.Path() + "Lei.dat"));
  EXPECT_FALSE(NamedExactly(dir.Path() + "LEI.DAT"));
}

TEST(OsWindows, BackslashesSeparateFolders) {
  const test::TempDir dir;
  dir.Write("dados/lei.dat", "x");
  std::string windowsPath = dir.Path() + "dados";
  // Every slash becomes a backslash. AsFolder keeps a path that already ends in a backslash as it
  // is, and adds a separator to one that lacks it.
  for (char& c : windowsPath) c = c == '/' ? '\\' : c;
  EXPECT_EQ(KindOf(windowsPath + "\\"), EntryKind::kFolder);
  EXPECT_EQ(AsFolder(windowsPath + "\\"), windowsPath + "\\");
  EXPECT_EQ(KindOf(AsFolder(windowsPath) + "lei.dat"), EntryKind::kRegularFile);
}

}  // namespace
}  // namespace qv::platform::os
