/*
 * Tests the file helpers on real files in a test::TempDir, whose Path ends in '/'. ReadWholeFile
 * and ReadFileText stop at the first zero byte and at a byte limit, return nothing for a pipe
 * without waiting, and do not trust the claimed size of a sparse file. ReadFileHead keeps zero
 * bytes and reports the whole size. WriteFileAtomically replaces a file whole, keeps its
 * permission bits and leaves no temporary file behind. AppendToFile writes only while the file
 * still has the size the caller read. Tests that need a system feature skip through
 * QV_SKIP_WITHOUT.
 */
#include "files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "system.h"
#include "temp_dir.h"

namespace qv::platform {
namespace {

struct ReadCase {
  const char* name;
  std::string content;
  std::size_t limit;
  std::string expected;
};

class ReadWhole : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadWhole, YieldsTheBytesUpToTheFirstZeroAndTheLimit) {
  const ReadCase& c = GetParam();
  test::TempDir dir;
  // dir.Write creates the file and returns its path.
  EXPECT_EQ(ReadWholeFile(dir.Write("f", c.content), c.limit), c.expected);
}

// Holds exactly kMaxWholeFileBytes bytes, so ExactlyTheLimit reads it all and OverTheLimit drops
// the extra "bc".
const std::string kMillionAndOne(kMaxWholeFileBytes, 'a');

// The rows expect the first zero byte to end the content and the limit to cap it, whichever comes
// first. With limit 3 the zero at byte 3 is never reached.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadWhole,
    testing::Values(ReadCase{"Empty", "", kMaxWholeFileBytes, ""},
                    ReadCase{"Plain", "{\\rtf1 \xe7\xe3o}\r\n", kMaxWholeFileBytes, "{\\rtf1 \xe7\xe3o}\r\n"},
                    ReadCase{"ZeroAtThirdByte", std::string("ab\0cd", 5), kMaxWholeFileBytes, "ab"},
                    ReadCase{"ZeroFirst", std::string("\0abc", 4), kMaxWholeFileBytes, ""},
                    ReadCase{"ZeroLast", std::string("abc\0", 4), kMaxWholeFileBytes, "abc"},
                    ReadCase{"ExactlyTheLimit", kMillionAndOne, kMaxWholeFileBytes, kMillionAndOne},
                    ReadCase{"OverTheLimit", kMillionAndOne + "bc", kMaxWholeFileBytes, kMillionAndOne},
                    ReadCase{"ZeroPastTheLimitIgnored", std::string("abc\0", 4), 3, "abc"},
                    ReadCase{"SmallLimit", "abcdef", 2, "ab"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A missing path, a folder and a path through a regular file all give the same empty string;
// ReadFileText is the one that tells them apart.
TEST(Files, ReadWholeFileOfWhatIsNotARegularFileIsEmpty) {
  test::TempDir dir;
  dir.Write("pasta/x", "conteudo");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "nada"), "");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "pasta"), "");
  EXPECT_EQ(ReadWholeFile(dir.Path() + "pasta/x/y"), "");
}

TEST(FilesDeathTest, ReadWholeFileOfAPipeIsEmptyAndDoesNotWait) {
  // A pipe in place of a data file has no writer: an ordinary open would wait for one for ever.
  test::TempDir dir;
  QV_SKIP_WITHOUT(kFifo);
  const std::string pipe = dir.Path() + "c.hdr";
  ASSERT_TRUE(test::MakeFifo(pipe));
  // EXPECT_EXIT runs the block in a child process. std::_Exit turns the result into the exit code
  // without running destructors or atexit handlers.
  EXPECT_EXIT(
      {
        test::EndAfter(10);
        std::_Exit(ReadWholeFile(pipe).empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Files, ReadWholeFileOfAnUnreadableFileIsEmpty) {
  QV_SKIP_WITHOUT(kPermissionChecks);
  test::TempDir dir;
  const std::string path = dir.Write("f", "segredo");
  // Permissions 0 leave the file unreadable, which must also read as empty.
  ASSERT_TRUE(test::SetPermissions(path, 0));
  EXPECT_EQ(ReadWholeFile(path), "");
}

struct TextCase {
  const char* name;
  std::string content;
  std::size_t limit;
  std::string expected;
  TextEnd end;
  // Unless a row says otherwise, a zero byte ends the text.
  ZeroBytes zeros = ZeroBytes::kEndText;
};

class ReadText : public testing::TestWithParam<TextCase> {};

TEST_P(ReadText, TellsWhereTheTextEnds) {
  const TextCase& c = GetParam();
  test::TempDir dir;
  // A null status pointer is accepted when the caller does not want the status.
  const std::optional<FileText> text = ReadFileText(dir.Write("f", c.content), c.limit, nullptr, c.zeros);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(text->bytes, c.expected);
  EXPECT_EQ(text->end, c.end);
}

// A zero byte right at the limit still reports kZeroByte, so the reader looks one byte past the
// limit: with limit 3, a zero at byte 3 gives kZeroByte but one at byte 4 gives kLimit. Limit 0 on
// a non-empty file gives kLimit. With kKeep, zero bytes count as content.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadText,
    testing::Values(TextCase{"Empty", "", 10, "", TextEnd::kEndOfFile},
                    TextCase{"Whole", "abc", 10, "abc", TextEnd::kEndOfFile},
                    TextCase{"ExactlyTheLimit", "abc", 3, "abc", TextEnd::kEndOfFile},
                    TextCase{"PastTheLimit", "abcd", 3, "abc", TextEnd::kLimit},
                    TextCase{"ZeroInside", std::string("ab\0cd", 5), 10, "ab", TextEnd::kZeroByte},
                    TextCase{"ZeroJustPastTheLimit", std::string("abc\0", 4), 3, "abc", TextEnd::kZeroByte},
                    TextCase{"ZeroLongPastTheLimit", std::string("abcd\0", 5), 3, "abc", TextEnd::kLimit},
                    TextCase{"ZeroLimit", "a", 0, "", TextEnd::kLimit},
                    // A UTF-16 page: zero bytes are text.
                    TextCase{"ZerosKept", std::string("a\0b\0", 4), 10, std::string("a\0b\0", 4), TextEnd::kEndOfFile,
                             ZeroBytes::kKeep},
                    TextCase{"ZerosKeptUpToTheLimit", std::string("a\0b\0", 4), 3, std::string("a\0b", 3),
                             TextEnd::kLimit, ZeroBytes::kKeep}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

TEST(Files, ReadFileTextTellsAMissingFileFromAnEmptyOne) {
  test::TempDir dir;
  dir.Write("pasta/x", "");
  FileStatus status = FileStatus::kOk;
  // A missing file and a folder give no value but different statuses, while an empty file gives
  // empty bytes with status kOk.
  EXPECT_FALSE(ReadFileText(dir.Path() + "nada", 10, &status).has_value());
  EXPECT_EQ(status, FileStatus::kMissing);
  EXPECT_FALSE(ReadFileText(dir.Path() + "pasta", 10, &status).has_value());
  EXPECT_EQ(status, FileStatus::kNotRegular);
  // status is set to kOk again after the earlier failures, so it is written on success too.
  EXPECT_EQ(ReadFileText(dir.Write("vazio", ""), 10, &status).value().bytes, "");
  EXPECT_EQ(status, FileStatus::kOk);
}

TEST(Files, ASparseFileOfTerabytesIsReadOnlyUpToItsFirstZeroByte) {
  // A sparse file claims its size without holding the bytes: the reader must not believe it.
  test::TempDir dir;
  // These are 64 GiB and 1 TiB; resize_file fills the new length with zero bytes, so the text ends
  // right after its 16 written bytes.
  for (const std::uintmax_t size : {std::uintmax_t{64} << 30, std::uintmax_t{1} << 40}) {
    const std::string path = dir.Write("esparso", "[indice]\r\n1=Um\r\n");
    std::error_code ec;
    std::filesystem::resize_file(path, size, ec);
    if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
    const std::optional<FileText> text = ReadFileText(path, kMaxTextFileBytes);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->bytes, "[indice]\r\n1=Um\r\n");
    EXPECT_EQ(text->end, TextEnd::kZeroByte);
    EXPECT_EQ(ReadWholeFile(path), "[indice]\r\n1=Um\r\n");
  }
}

TEST(Files, WriteFileAtomicallyReplacesTheFileWhole) {
  test::TempDir dir;
  const std::string path = dir.Write("r.ini", "antigo");
  // The writer keeps zero bytes, unlike the readers.
  ASSERT_TRUE(WriteFileAtomically(path, std::string("novo\0x", 6)));
  EXPECT_EQ(dir.Read("r.ini"), std::string("novo\0x", 6));
  ASSERT_TRUE(WriteFileAtomically(dir.Path() + "novo.ini", ""));
  EXPECT_TRUE(FileExists(dir.Path() + "novo.ini"));
  // Only r.ini and novo.ini may remain in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2) << "no temporary file stays";
}

TEST(Files, WriteFileAtomicallyKeepsThePermissionsOfTheFileItReplaces) {
  QV_SKIP_WITHOUT(kModeBits);
  test::TempDir dir;
  const std::string path = dir.Write("r.ini", "antigo");
  ASSERT_TRUE(test::SetPermissions(path, 0640));
  ASSERT_TRUE(WriteFileAtomically(path, "novo"));
  EXPECT_EQ(test::PermissionBits(path), 0640u);
  ASSERT_TRUE(WriteFileAtomically(dir.Path() + "novo.ini", ""));
  // A newly made file gets no group or other permission bits.
  EXPECT_EQ(test::PermissionBits(dir.Path() + "novo.ini") & 0077, 0u);
}

TEST(Files, WriteFileAtomicallyFailsWithoutLeavingAnything) {
  test::TempDir dir;
  // pasta.ini is a folder, so writing over it must fail and leave its content untouched.
  dir.Write("pasta.ini/dentro", "x");
  EXPECT_FALSE(WriteFileAtomically(dir.Path() + "nada/r.ini", "x"));
  EXPECT_FALSE(WriteFileAtomically(dir.Path() + "pasta.ini", "x"));
  EXPECT_EQ(dir.Read("pasta.ini/dentro"), "x");
  // The one entry is the folder pasta.ini itself; neither failed write left a file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(Files, AppendToFileOnlyToTheFileAsItWasRead) {
  test::TempDir dir;
  const std::string path = dir.Write("r.ini", "[indice]\r\n");
  // The second argument is the size the caller expects: "[indice]\r\n" is 10 bytes.
  EXPECT_EQ(AppendToFile(path, 10, "1=a\r\n"), AppendStatus::kAppended);
  EXPECT_EQ(dir.Read("r.ini"), "[indice]\r\n1=a\r\n");
  // The file is now 15 bytes, so the old size 10 no longer matches and nothing is written.
  EXPECT_EQ(AppendToFile(path, 10, "2=b\r\n"), AppendStatus::kChanged);
  // A missing file counts as changed even for size 0, and it is not created.
  EXPECT_EQ(AppendToFile(dir.Path() + "nada", 0, "x"), AppendStatus::kChanged);
  EXPECT_FALSE(dir.Exists("nada"));
  EXPECT_EQ(dir.Read("r.ini"), "[indice]\r\n1=a\r\n");
}

TEST(Files, FileStatusTextWordsEachStatusOnce) {
  struct Case {
    FileStatus status;
    std::string_view name;
    std::string text;
  };
  // kOk words as empty, and an empty name drops the name from the phrase.
  for (const Case& c : {Case{FileStatus::kOk, "a.dat", ""}, Case{FileStatus::kMissing, "", "o arquivo não existe"},
                        Case{FileStatus::kMissing, "a.dat", "o arquivo a.dat não existe"},
                        Case{FileStatus::kNotRegular, "a.dat", "o arquivo a.dat não é um arquivo comum"},
                        Case{FileStatus::kUnreadable, "", "o arquivo não pode ser lido"}}) {
    EXPECT_EQ(FileStatusText(c.status, c.name), c.text) << c.name;
  }
}

TEST(Files, ReadFileHeadKeepsZeroBytesAndTellsTheWholeSize) {
  test::TempDir dir;
  const std::string path = dir.Write("f", std::string("ab\0cdef", 7));
  // A limit of 4 keeps the zero at byte 2, and size still reports all 7 bytes.
  const FileHead head = ReadFileHead(path, 4);
  EXPECT_EQ(head.status, FileStatus::kOk);
  EXPECT_EQ(head.size, 7u);
  EXPECT_EQ(head.bytes, std::string("ab\0c", 4));
  EXPECT_EQ(ReadFileHead(path, 100).bytes, std::string("ab\0cdef", 7));
}

TEST(Files, ReadFileHeadTellsMissingFromNotRegular) {
  test::TempDir dir;
  dir.Write("pasta/x", "conteudo");
  EXPECT_EQ(ReadFileHead(dir.Path() + "nada", 10).status, FileStatus::kMissing);
  // Here a path through a regular file counts as missing, not as not regular.
  EXPECT_EQ(ReadFileHead(dir.Path() + "pasta/x/y", 10).status, FileStatus::kMissing);
  EXPECT_EQ(ReadFileHead(dir.Path() + "pasta", 10).status, FileStatus::kNotRegular);
}

TEST(Files, ReadFileHeadOfAPipeOrALockedFileReadsNothing) {
  QV_SKIP_WITHOUT(kFifo);
  test::TempDir dir;
  const std::string pipe = dir.Path() + "p";
  ASSERT_TRUE(test::MakeFifo(pipe));
  // A pipe is reported as not regular without being read.
  EXPECT_EQ(ReadFileHead(pipe, 10).status, FileStatus::kNotRegular);
  // An empty answer from Lacks means permission checks work here, so only this part depends on
  // them rather than the whole test.
  if (test::Lacks(test::SystemThing::kPermissionChecks).empty()) {
    const std::string locked = dir.Write("trancado", "segredo");
    ASSERT_TRUE(test::SetPermissions(locked, 0));
    const FileHead head = ReadFileHead(locked, 10);
    EXPECT_EQ(head.status, FileStatus::kUnreadable);
    EXPECT_EQ(head.bytes, "");
  }
}

TEST(Files, FileExistsOnlyForRegularFiles) {
  test::TempDir dir;
  const std::string file = dir.Write("f.dat", "x");
  dir.Write("pasta.dat/x", "");
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(dir.Path() + "pasta.dat"));
  EXPECT_FALSE(FileExists(dir.Path() + "nada"));
  // An empty path is no file.
  EXPECT_FALSE(FileExists(""));
}

TEST(Files, FileExistsFollowsLinks) {
  QV_SKIP_WITHOUT(kSymlink);
  test::TempDir dir;
  const std::string file = dir.Write("f.dat", "x");
  ASSERT_TRUE(test::MakeSymlink(file, dir.Path() + "elo.dat"));
  ASSERT_TRUE(test::MakeSymlink(dir.Path() + "nada", dir.Path() + "quebrado.dat"));
  EXPECT_TRUE(FileExists(dir.Path() + "elo.dat"));
  // The link to a real file counts, and the link to a missing one does not.
  EXPECT_FALSE(FileExists(dir.Path() + "quebrado.dat"));
}

TEST(Files, DeleteFileRemovesAFileAndReportsAMissingOne) {
  test::TempDir dir;
  const std::string file = dir.Write("~temp.ini", "x");
  EXPECT_TRUE(DeleteFile(file));
  EXPECT_FALSE(dir.Exists("~temp.ini"));
  // Deleting the same file again reports failure.
  EXPECT_FALSE(DeleteFile(file));
}

struct PathCase {
  const char* name;
  std::string onDisk;    // the file that exists in the folder
  std::string asked;     // the name asked for, as the catalogue spells it
  std::string expected;  // the name found
};

class DataPath : public testing::TestWithParam<PathCase> {};

TEST_P(DataPath, FindsTheFileUnderItsExactNameOrWithoutRegardToCase) {
  const PathCase& c = GetParam();
  test::TempDir dir;
  dir.Write(c.onDisk, "x");
  // DataFilePath joins the folder and the name it found.
  EXPECT_EQ(DataFilePath(dir.Path(), c.asked), dir.Path() + c.expected);
}

// The asked name may differ from the name on disk in case, and also in encoding, Windows-1252
// against UTF-8. A name with no match comes back as asked, and an accented letter never matches
// its plain one.
INSTANTIATE_TEST_SUITE_P(Cases, DataPath,
                         testing::Values(PathCase{"Exact", "civil.idx", "civil.idx", "civil.idx"},
                                         PathCase{"UpperOnDisk", "CIVIL.IDX", "civil.idx", "CIVIL.IDX"},
                                         PathCase{"MixedAsked", "civil.idx", "Civil.Idx", "civil.idx"},
                                         PathCase{"AnsiNameUtf8OnDisk",
                                                  "c\xc3\xb3"
                                                  "digo.dat",
                                                  "c\xf3"
                                                  "digo.dat",
                                                  "c\xc3\xb3"
                                                  "digo.dat"},
                                         PathCase{"AnsiNameOtherCaseUtf8OnDisk",
                                                  "C\xc3\x93"
                                                  "DIGO.DAT",
                                                  "c\xf3"
                                                  "digo.dat",
                                                  "C\xc3\x93"
                                                  "DIGO.DAT"},
                                         PathCase{"NoMatchGivesExactName", "outro.idx", "civil.idx", "civil.idx"},
                                         PathCase{"AccentIsNotCase", "codigo.dat",
                                                  "c\xf3"
                                                  "digo.dat",
                                                  "c\xf3"
                                                  "digo.dat"}),
                         [](const testing::TestParamInfo<PathCase>& info) { return info.param.name; });

TEST(Files, DataFilePathSkipsAFolderOfTheSameName) {
  test::TempDir dir;
  dir.Write("CIVIL.DAT/x", "");
  // A folder whose name matches without regard to case is passed over, and the exact asked name
  // comes back.
  EXPECT_EQ(DataFilePath(dir.Path(), "civil.dat"), dir.Path() + "civil.dat");
}

TEST(Files, DataFilePathTakesTheFileBesideAFolderOfTheSameName) {
  // Only a file system with case-sensitive names can hold both the folder CIVIL.DAT and the file
  // Civil.dat.
  QV_SKIP_WITHOUT(kCaseSensitiveNames);
  test::TempDir dir;
  dir.Write("CIVIL.DAT/x", "");
  dir.Write("Civil.dat", "x");
  EXPECT_EQ(DataFilePath(dir.Path(), "civil.dat"), dir.Path() + "Civil.dat");
}

TEST(Files, DataFilePathInAMissingFolderIsTheExactName) {
  // When the folder is missing, nothing is searched and the folder and name are joined as given.
  EXPECT_EQ(DataFilePath("/nao/existe/", "a.idx"), "/nao/existe/a.idx");
}

TEST(Files, PrivateTempDirIsOwnerOnlyAndGoesAwayWithItsContent) {
  std::string path;
  {
    // Leaving this block destroys temp, which must remove the folder with everything under it,
    // subfolders included.
    const PrivateTempDir temp;
    path = temp.Path();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_TRUE(test::IsOwnerOnlyFolder(path));
    std::filesystem::create_directories(path + "sub");
    ASSERT_TRUE(std::ofstream(path + "sub/~temp.ini") << "x");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(Files, TwoPrivateTempDirsDiffer) {
  const PrivateTempDir a;
  const PrivateTempDir b;
  // Each instance makes its own folder.
  EXPECT_NE(a.Path(), b.Path());
}

}  // namespace
}  // namespace qv::platform
