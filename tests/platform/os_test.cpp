// The operating-system seam, as every system must give it.

#include "os.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "system.h"
#include "temp_dir.h"

namespace qv::platform::os {
namespace {

namespace fs = std::filesystem;

// Builds the path from a u8string so the bytes are taken as UTF-8 rather than in the system's
// narrow encoding, which keeps accented names intact.
fs::path FsPath(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// True when `a` and `b` name one folder: a file made in one is seen in the other.
bool SameFolder(const std::string& a, const std::string& b) {
  // The random number in the marker name avoids clashing with an existing file. The marker is
  // removed whether or not it was seen, and a failed write counts as not the same folder.
  const std::string marker = "qv-same-folder-" + std::to_string(std::random_device()());
  const bool written = WriteAtomically(a + "/" + marker, "x");
  const bool seen = KindOf(b + "/" + marker) == EntryKind::kRegularFile;
  RemoveFile(a + "/" + marker);
  return written && seen;
}

// Sorted so that comparisons with an expected list do not depend on the order in which FolderNames
// returns names.
std::vector<std::string> SortedNames(const std::string& folder) {
  std::vector<std::string> names = FolderNames(folder);
  std::sort(names.begin(), names.end());
  return names;
}

// The whole file as InputFile reads it; the status when it does not open.
FileStatus ReadAll(const std::string& path, std::string& bytes) {
  InputFile file(path);
  bytes.clear();
  if (file.Status() != FileStatus::kOk) return file.Status();
  // A three-byte buffer forces short reads, so the loop must join the pieces: an 8-byte file comes
  // back as 3, 3 and 2 bytes, and then a read returning 0 ends the loop.
  char buffer[3];
  for (long long n; (n = file.Read(buffer, sizeof buffer)) > 0;) bytes.append(buffer, static_cast<std::size_t>(n));
  // The joined bytes must match Size, and a second Close must report false because the file is
  // already closed.
  EXPECT_EQ(bytes.size(), file.Size());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.Close());
  return FileStatus::kOk;
}

// A zero byte inside the content must survive reading. A missing file and a file in a missing
// folder both give kMissing, while the folder made by writing pasta/dentro gives kNotRegular.
TEST(Os, InputFileReadsARegularFileAndTellsWhyNotOtherwise) {
  const test::TempDir dir;
  const std::string path = dir.Write("lei.dat", std::string("abc\0defg", 8));
  dir.Write("pasta/dentro", "x");
  std::string bytes;
  EXPECT_EQ(ReadAll(path, bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, std::string("abc\0defg", 8));
  EXPECT_EQ(ReadAll(dir.Write("vazio.dat", ""), bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, "");
  EXPECT_EQ(ReadAll(dir.Path() + "nada.dat", bytes), FileStatus::kMissing);
  EXPECT_EQ(ReadAll(dir.Path() + "sem-pasta/nada.dat", bytes), FileStatus::kMissing);
  EXPECT_EQ(ReadAll(dir.Path() + "pasta", bytes), FileStatus::kNotRegular);
}

// The first lock creates the lock file as a regular file, and a second lock on the same path is
// refused. Once the first lock is destroyed at the end of the block, the path can be locked again.
TEST(Os, FileLockKeepsOutASecondHolderUntilTheFirstLetsGo) {
  const test::TempDir dir;
  const std::string path = dir.Path() + "banco.lock";
  {
    const FileLock first(path);
    ASSERT_TRUE(first.Held());
    EXPECT_EQ(KindOf(path), EntryKind::kRegularFile);
    const FileLock second(path);
    EXPECT_FALSE(second.Held());
  }
  const FileLock again(path);
  EXPECT_TRUE(again.Held());
  // A folder under the name is no lock file.
  EXPECT_FALSE(FileLock(dir.Path()).Held());
}

// A writer keeps out every reader and every other writer. Two readers can hold the file together
// but keep a writer out. After all holders are released, a writer gets in again, and a folder path
// is never locked.
TEST(Os, SharedFileLockLetsReadersTogetherAndAWriterAlone) {
  const test::TempDir dir;
  const std::string path = dir.Path() + "troca";
  using Mode = SharedFileLock::Mode;
  // A reader never makes the file: without one, there is nothing to share.
  EXPECT_FALSE(SharedFileLock(path, Mode::kRead, 0).Held());
  EXPECT_FALSE(EntryExists(path));
  {
    const SharedFileLock writer(path, Mode::kWrite, 0);
    ASSERT_TRUE(writer.Held());
    EXPECT_TRUE(EntryExists(path));
    EXPECT_FALSE(SharedFileLock(path, Mode::kRead, 0).Held());
    EXPECT_FALSE(SharedFileLock(path, Mode::kWrite, 0).Held());
  }
  {
    const SharedFileLock first(path, Mode::kRead, 0);
    const SharedFileLock second(path, Mode::kRead, 0);
    EXPECT_TRUE(first.Held());
    EXPECT_TRUE(second.Held());
    EXPECT_FALSE(SharedFileLock(path, Mode::kWrite, 0).Held());
  }
  EXPECT_TRUE(SharedFileLock(path, Mode::kWrite, 0).Held());
  EXPECT_FALSE(SharedFileLock(dir.Path(), Mode::kWrite, 0).Held());
}

// The identity stays the same across calls on one file. It changes when a rename puts a different
// file with equal content under the name, and it is empty for a missing path.
TEST(Os, FileIdentityChangesWhenAnotherFileIsPutUnderTheName) {
  const test::TempDir dir;
  const std::string path = dir.Write("a.idx", "um");
  const std::string first = FileIdentity(path);
  ASSERT_NE(first, "");
  EXPECT_EQ(FileIdentity(path), first);
  const std::string other = dir.Write("b.idx", "um");
  ASSERT_TRUE(RenameFile(other, path));
  EXPECT_NE(FileIdentity(path), first);
  EXPECT_EQ(FileIdentity(dir.Path() + "nada"), "");
}

// The missing folder is given with a trailing slash, so only the folder's absence makes the call
// fail.
TEST(Os, SyncFolderOnlyOfAFolder) {
  const test::TempDir dir;
  EXPECT_TRUE(SyncFolder(dir.Path()));
  EXPECT_FALSE(SyncFolder(dir.Path() + "nada/"));
}

// The cases cover partial matches that must restart, such as "aab" in "aaaab" found at 2, a needle
// longer than the haystack, and embedded zero bytes. So the search must go by length and not stop
// at a zero.
TEST(Os, FindBytesFindsTheFirstPlace) {
  const struct {
    std::string_view haystack, needle;
    std::ptrdiff_t at;  // -1: not found
  } cases[] = {
      {"abcabd", "abd", 3},    {"aaaab", "aab", 2},
      {"abababc", "ababc", 2}, {"ab", "ab", 0},
      {"abc", "abcd", -1},     {"abcabc", "cb", -1},
      {"xyz", "z", 2},         {std::string_view("a\0b\0c", 5), std::string_view("b\0c", 3), 2},
  };
  for (const auto& c : cases) {
    const char* hit = FindBytes(c.haystack, c.needle);
    // The hit is turned into an offset from the haystack's start so that it can be compared with
    // at.
    EXPECT_EQ(hit == nullptr ? -1 : hit - c.haystack.data(), c.at) << c.haystack << " / " << c.needle;
  }
}

// The append happens only when the file's current size equals the given size. After the first
// append the file holds 10 bytes, so a second call that still expects 5 reports kChanged and
// writes nothing. A missing file or a folder also gives kChanged, and no file is created.
TEST(Os, AppendToFileOnlyToAFileOfTheExpectedSize) {
  const test::TempDir dir;
  const std::string path = dir.Write("~temp.ini", "[s]\r\n");
  EXPECT_EQ(AppendToFile(path, 5, "1=a\r\n"), AppendStatus::kAppended);
  EXPECT_EQ(dir.Read("~temp.ini"), "[s]\r\n1=a\r\n");
  EXPECT_EQ(AppendToFile(path, 5, "2=b\r\n"), AppendStatus::kChanged);
  EXPECT_EQ(dir.Read("~temp.ini"), "[s]\r\n1=a\r\n");
  EXPECT_EQ(AppendToFile(dir.Path() + "nada.ini", 0, "x"), AppendStatus::kChanged);
  EXPECT_FALSE(dir.Exists("nada.ini"));
  dir.Write("pasta/dentro", "x");
  EXPECT_EQ(AppendToFile(dir.Path() + "pasta", 0, "x"), AppendStatus::kChanged);
}

// Accented folder and file names pass through reading, listing, kind checks, atomic writing and
// removal as UTF-8 bytes, and the content bytes must come back unchanged.
TEST(Os, AccentedNamesAreUtf8Everywhere) {
  const test::TempDir dir;
  const std::string user = "Usu\xC3\xA1rios/Jos\xC3\xA9/";
  const std::string code =
      "c\xC3\xB3"
      "digo.dat";
  const std::string folder = dir.Path() + user;
  dir.Write(user + code, "Constitui\xE7\xE3o");
  std::string bytes;
  EXPECT_EQ(ReadAll(folder + code, bytes), FileStatus::kOk);
  EXPECT_EQ(bytes, "Constitui\xE7\xE3o");
  EXPECT_EQ(SortedNames(folder), std::vector<std::string>{code});
  EXPECT_EQ(KindOf(folder), EntryKind::kFolder);
  EXPECT_TRUE(WriteAtomically(folder + "a\xC3\xA7\xC3\xA3o.ini", "[s]\r\n"));
  EXPECT_EQ(dir.Read(user + "a\xC3\xA7\xC3\xA3o.ini"), "[s]\r\n");
  EXPECT_TRUE(RemoveFile(folder + code));
}

// Listing exactly two names after the writes shows that no temporary file is left beside them. The
// embedded zero byte in outro.ini must be kept.
TEST(Os, WriteAtomicallyPutsTheNewBytesInPlaceAndLeavesNothingBeside) {
  const test::TempDir dir;
  const std::string path = dir.Write("~temp.ini", "velho");
  ASSERT_TRUE(WriteAtomically(path, "novo"));
  EXPECT_EQ(dir.Read("~temp.ini"), "novo");
  ASSERT_TRUE(WriteAtomically(dir.Path() + "outro.ini", std::string("a\0b", 3)));
  EXPECT_EQ(dir.Read("outro.ini"), std::string("a\0b", 3));
  EXPECT_EQ(SortedNames(dir.Path()), (std::vector<std::string>{"outro.ini", "~temp.ini"}));
}

// A folder under the target name stays in place with its contents, and nothing else appears in the
// parent. Writing into a missing folder fails as well.
TEST(Os, WriteAtomicallyFailsCleanlyOnAFolderOrInAMissingFolder) {
  const test::TempDir dir;
  dir.Write("~temp.ini/dentro", "x");
  EXPECT_FALSE(WriteAtomically(dir.Path() + "~temp.ini", "novo"));
  EXPECT_EQ(KindOf(dir.Path() + "~temp.ini"), EntryKind::kFolder);
  EXPECT_EQ(dir.Read("~temp.ini/dentro"), "x");
  EXPECT_EQ(SortedNames(dir.Path()), std::vector<std::string>{"~temp.ini"});
  EXPECT_FALSE(WriteAtomically(dir.Path() + "sem-pasta/x.ini", "novo"));
}

// RemoveFile refuses a folder and leaves it standing. It fails a second time on a file it has
// already removed, and KindOf gives kNone for a missing name.
TEST(Os, KindsAndRemoval) {
  const test::TempDir dir;
  const std::string file = dir.Write("a.dat", "x");
  dir.Write("pasta/b.dat", "y");
  EXPECT_EQ(KindOf(file), EntryKind::kRegularFile);
  EXPECT_EQ(KindOf(dir.Path() + "pasta"), EntryKind::kFolder);
  EXPECT_EQ(KindOf(dir.Path() + "nada"), EntryKind::kNone);
  EXPECT_TRUE(EntryExists(file));
  EXPECT_FALSE(EntryExists(dir.Path() + "nada"));
  EXPECT_FALSE(RemoveFile(dir.Path() + "pasta"));
  EXPECT_EQ(KindOf(dir.Path() + "pasta"), EntryKind::kFolder);
  EXPECT_TRUE(RemoveFile(file));
  EXPECT_FALSE(EntryExists(file));
  EXPECT_FALSE(RemoveFile(file));
}

// Nested folders are made down to an accented last name. The call fails when a regular file
// occupies the path or any folder above it, and that file keeps its bytes.
TEST(Os, MakeFoldersMakesEveryMissingFolderAboveIt) {
  test::TempDir dir;
  EXPECT_TRUE(MakeFolders(dir.Path() + "a/b/\xC3\xA7"));
  EXPECT_EQ(KindOf(dir.Path() + "a/b/\xC3\xA7"), EntryKind::kFolder);
  EXPECT_TRUE(MakeFolders(dir.Path() + "a/b/"));  // standing already
  dir.Write("arquivo", "x");
  EXPECT_FALSE(MakeFolders(dir.Path() + "arquivo"));
  EXPECT_FALSE(MakeFolders(dir.Path() + "arquivo/dentro"));
  EXPECT_EQ(dir.Read("arquivo"), "x");
}

// A rename onto an existing file replaces it and removes the source. A rename onto a folder fails
// and leaves both entries as they were. A rename from a missing source fails and the target keeps
// its bytes.
TEST(Os, RenameFileReplacesAFileButNotAFolder) {
  test::TempDir dir;
  const std::string from = dir.Write("novo", "novo");
  const std::string to = dir.Write("velho", "velho");
  ASSERT_TRUE(RenameFile(from, to));
  EXPECT_EQ(dir.Read("velho"), "novo");
  EXPECT_FALSE(dir.Exists("novo"));
  const std::string other = dir.Write("outro", "outro");
  dir.Write("pasta/x", "x");
  EXPECT_FALSE(RenameFile(other, dir.Path() + "pasta"));
  EXPECT_EQ(dir.Read("outro"), "outro");
  EXPECT_EQ(dir.Read("pasta/x"), "x");
  EXPECT_FALSE(RenameFile(dir.Path() + "falta", dir.Path() + "velho"));
  EXPECT_EQ(dir.Read("velho"), "novo");
}

// When the model file exists, its mode bits are copied, here 0640. When the model is missing, the
// file gets 0644: read and write for the owner, read for everyone else.
TEST(Os, SharePermissionsCopiesAFilesBitsOrLetsAllRead) {
  QV_SKIP_WITHOUT(kModeBits);
  test::TempDir dir;
  const std::string like = dir.Write("modelo", "m");
  ASSERT_TRUE(test::SetPermissions(like, 0640));
  const std::string file = dir.Write("arquivo", "a");
  ASSERT_TRUE(test::SetPermissions(file, 0600));
  SharePermissions(file, like);
  EXPECT_EQ(test::PermissionBits(file), 0640u);
  SharePermissions(file, dir.Path() + "falta");
  EXPECT_EQ(test::PermissionBits(file), 0644u);
}

// Both a missing folder and a freshly made temporary folder list no names.
TEST(Os, FolderNamesOfAMissingFolderAreNone) {
  const test::TempDir dir;
  EXPECT_TRUE(FolderNames(dir.Path() + "nada/").empty());
  EXPECT_TRUE(FolderNames(dir.Path()).empty());
}

// Two calls give distinct folders that end in a separator, sit directly inside the system temp
// folder and are open to their owner only. RemoveFolderTree then removes each one, including
// nested subfolders and files.
TEST(Os, PrivateFolderIsNewOwnerOnlyAndGoesAwayWhole) {
  const std::string first = MakePrivateFolder();
  const std::string second = MakePrivateFolder();
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.ends_with('/'));
  EXPECT_TRUE(IsPathSeparator(first.back()));
  EXPECT_EQ(KindOf(first), EntryKind::kFolder);
  // The temp path is taken as u8string so its bytes are UTF-8, like the strings the os functions
  // take.
  const std::u8string temp = fs::temp_directory_path().u8string();
  EXPECT_TRUE(SameFolder(first + "..", std::string(temp.begin(), temp.end())));
  EXPECT_TRUE(test::IsOwnerOnlyFolder(first));
  EXPECT_TRUE(WriteAtomically(first + "~temp.rtf", "{\\rtf1}"));
  std::error_code ec;
  // The subfolders are made with std::filesystem using an error_code, so a failure does not throw;
  // the atomic write into them then shows that they were made.
  fs::create_directories(FsPath(first + "sub/sub"), ec);
  EXPECT_TRUE(WriteAtomically(first + "sub/sub/~temp.qvl", "x"));
  RemoveFolderTree(first);
  RemoveFolderTree(second);
  EXPECT_FALSE(EntryExists(first));
  EXPECT_FALSE(EntryExists(second));
}

// One link points to a folder and one to a file, both outside the private folder. Removing the
// tree must delete the links themselves, and the outside file keeps its content.
TEST(Os, RemoveFolderTreeRemovesLinksWithoutFollowingThem) {
  QV_SKIP_WITHOUT(kSymlink);
  const test::TempDir outside;
  const std::string kept = outside.Write("pasta/guardado.dat", "x");
  const std::string folder = MakePrivateFolder();
  ASSERT_FALSE(folder.empty());
  ASSERT_TRUE(test::MakeSymlink(outside.Path() + "pasta", folder + "elo"));
  ASSERT_TRUE(test::MakeSymlink(kept, folder + "elo.dat"));
  RemoveFolderTree(folder);
  EXPECT_FALSE(EntryExists(folder));
  EXPECT_EQ(outside.Read("pasta/guardado.dat"), "x");
}

// KindOf follows a link, so a link to a file reads as a regular file and a dangling link reads as
// kNone. EntryExists still sees the dangling link itself, and RemoveFile deletes both links while
// leaving the target.
TEST(Os, RemoveFileRemovesALinkNotItsTarget) {
  QV_SKIP_WITHOUT(kSymlink);
  const test::TempDir dir;
  const std::string target = dir.Write("alvo.dat", "x");
  ASSERT_TRUE(test::MakeSymlink(target, dir.Path() + "elo.dat"));
  ASSERT_TRUE(test::MakeSymlink(dir.Path() + "nada", dir.Path() + "quebrado.dat"));
  EXPECT_EQ(KindOf(dir.Path() + "elo.dat"), EntryKind::kRegularFile);
  EXPECT_EQ(KindOf(dir.Path() + "quebrado.dat"), EntryKind::kNone);
  EXPECT_TRUE(EntryExists(dir.Path() + "quebrado.dat"));
  EXPECT_TRUE(RemoveFile(dir.Path() + "elo.dat"));
  EXPECT_TRUE(RemoveFile(dir.Path() + "quebrado.dat"));
  EXPECT_EQ(dir.Read("alvo.dat"), "x");
}

// Sameness is checked by writing a marker file rather than by comparing strings, since two
// spellings can name one folder.
TEST(Os, ProgramFolderHoldsTheRunningProgram) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(IsPathSeparator(folder.back()));
  EXPECT_TRUE(SameFolder(folder, QV_BIN_DIR));
}

}  // namespace
}  // namespace qv::platform::os
