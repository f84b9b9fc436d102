/*
 * Tests IniFile, which reads and writes files of bracketed sections with key=value lines, and
 * IniText, which parses such text in memory. A table of reading cases runs through both readers,
 * which must agree. Other tests cover entry listing, missing, folder, pipe, sparse and oversized
 * files, and writes that create, replace or append keys with CR LF line ends while keeping what
 * other readers and writers see.
 */
#include "profile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "files.h"
#include "system.h"
#include "temp_dir.h"

namespace qv::platform {
namespace {

// One reading case: the file content, the section and key asked for, and the value expected, which
// is empty when nothing is found. The name labels the generated test.
struct ReadCase {
  const char* name;
  std::string content;
  const char* section;
  const char* key;
  std::string expected;
};

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, YieldsTheValueTheRulesGive) {
  const ReadCase& c = GetParam();
  test::TempDir dir;
  const IniFile ini(dir.Write("a.ini", c.content));
  EXPECT_EQ(ini.ReadString(c.section, c.key), c.expected);
  // The text reading that a checker uses answers alike over the text the file's reader sees.
  const IniText text(c.content.substr(0, c.content.find('\0')));
  const std::string* value = text.Find(c.section, c.key);
  // A null Find result counts as the empty string, matching what ReadString gives for a missing
  // key.
  EXPECT_EQ(value == nullptr ? std::string() : *value, c.expected);
}

// At 3000 characters this is longer than the 2047 a read value keeps, so LongValueCut sees it cut.
const std::string kLong(3000, 'x');

// Rules fixed by the table: section and key names match without regard to case, also in the
// AccentedCaseIgnored case. Only the first matching section and the first matching key count. One
// matching pair of outer quotes is stripped. A zero byte ends the text. A lone CR does not end a
// line, so a reads as "1\rb=2". Keys compare as text, so 01 is not 1. A section name runs to the
// last bracket, so "[s]x]" names s]x.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileRead,
    testing::Values(ReadCase{"Plain", "[indice]\r\n1=Um\r\n2=Dois\r\n", "indice", "2", "Dois"},
                    ReadCase{"LfOnlyAndNoFinalLineEnd", "[indice]\n1=Um\n2=Dois", "indice", "2", "Dois"},
                    ReadCase{"SectionCaseIgnored", "[INDICE]\r\n1=Um\r\n", "indice", "1", "Um"},
                    ReadCase{"KeyCaseIgnored", "[codigos]\r\nNOME1=Civil\r\n", "Codigos", "nome1", "Civil"},
                    ReadCase{"AccentedCaseIgnored", "[\xcdNDICE]\r\n1=Um\r\n", "\xedndice", "1", "Um"},
                    ReadCase{"BlanksTrimmed", "  [indice]  \r\n \t 1 =  Um  \t\r\n", "indice", "1", "Um"},
                    ReadCase{"DoubleQuotesStripped", "[s]\r\nk=\" a b \"\r\n", "s", "k", " a b "},
                    ReadCase{"SingleQuotesStripped", "[s]\r\nk='x'\r\n", "s", "k", "x"},
                    ReadCase{"OnlyOnePairStripped", "[s]\r\nk=\"\"x\"\"\r\n", "s", "k", "\"x\""},
                    ReadCase{"UnmatchedQuoteKept", "[s]\r\nk=\"x'\r\n", "s", "k", "\"x'"},
                    ReadCase{"LoneQuoteKept", "[s]\r\nk=\"\r\n", "s", "k", "\""},
                    ReadCase{"LongValueCut", "[s]\r\nk=" + kLong + "\r\n", "s", "k", std::string(2047, 'x')},
                    ReadCase{"FirstKeyWins", "[s]\r\nk=um\r\nK=dois\r\n", "s", "k", "um"},
                    ReadCase{"FirstSectionWins", "[s]\r\na=1\r\n[S]\r\nb=2\r\n", "s", "b", ""},
                    ReadCase{"KeysOfOtherSectionsNotSeen", "[s]\r\na=1\r\n[t]\r\nb=2\r\n", "s", "b", ""},
                    ReadCase{"EqualsInValueKept", "[s]\r\nk=a=b\r\n", "s", "k", "a=b"},
                    ReadCase{"CommentIgnored", "[s]\r\n;k=x\r\nk=y\r\n", "s", "k", "y"},
                    ReadCase{"LineWithoutEqualsIgnored", "[s]\r\nk\r\nk=y\r\n", "s", "k", "y"},
                    ReadCase{"BlankLinesIgnored", "[s]\r\n   \r\n\r\nk=y\r\n", "s", "k", "y"},
                    ReadCase{"KeyBeforeAnySectionIgnored", "k=x\r\n[s]\r\n", "s", "k", ""},
                    ReadCase{"LeadingZeroKeyNotFound", "[s]\r\n01=x\r\n", "s", "1", ""},
                    ReadCase{"EmptyValue", "[s]\r\nk=\r\n", "s", "k", ""}, ReadCase{"EmptyFile", "", "s", "k", ""},
                    ReadCase{"ZeroByteEndsText", std::string("[s]\r\na=1\r\n\0b=2\r\n", 16), "s", "b", ""},
                    ReadCase{"BinaryGarbage", std::string("\xff\xfe[\x01=\x02]\r\n=\r\n[", 14), "s", "k", ""},
                    ReadCase{"UnclosedSectionHeader", "[s\r\nk=x\r\n", "s", "k", ""},
                    ReadCase{"LoneCrEndsNoLine", "[s]\r\na=1\rb=2\r\n", "s", "a", "1\rb=2"},
                    ReadCase{"SectionNameUpToTheLastBracket", "[s]x]\r\nk=1\r\n", "s]x", "k", "1"}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

TEST(Profile, EntriesListTheFirstSectionsKeyLinesAsLookupsSeeThem) {
  test::TempDir dir;
  const std::string longValue(2050, 'x');
  const std::string path = dir.Write("i.ini",
                                     "[outra]\r\n1=fora\r\n[Indice]\r\n; nota\r\n 1 = \"Um\" \r\nsem igual\r\n"
                                     "01=Zero\r\n1=De novo\r\n2=" +
                                         longValue + "\r\n[INDICE]\r\n3=Tarde\r\n");
  const IniFile ini(path);
  const IniFile::SectionEntries found = ini.Entries("indice");
  EXPECT_EQ(found.sections, 2u);
  ASSERT_EQ(found.entries.size(), 4u);
  const IniFile::Entry& first = found.entries[0];
  EXPECT_EQ(first.line, 5u);
  EXPECT_EQ(first.key, "1");
  EXPECT_EQ(first.value, "Um");
  EXPECT_EQ(first.valueChars, 2u);
  EXPECT_FALSE(first.shadowed);
  EXPECT_EQ(found.entries[1].key, "01");
  EXPECT_FALSE(found.entries[1].shadowed);
  EXPECT_EQ(found.entries[2].line, 8u);
  EXPECT_TRUE(found.entries[2].shadowed);
  EXPECT_EQ(found.entries[3].value, ini.ReadString("indice", "2"));
  EXPECT_EQ(found.entries[3].value.size(), 2047u);
  EXPECT_EQ(found.entries[3].valueChars, 2050u);
  EXPECT_EQ(ini.Entries("nada").sections, 0u);
  EXPECT_TRUE(ini.Entries("nada").entries.empty());
  EXPECT_TRUE(IniFile(dir.Path() + "falta.ini").Entries("indice").entries.empty());
}

// Reading never creates the missing file.
TEST(Profile, MissingFileReadsAsEmptyAndFallbackIsGiven) {
  test::TempDir dir;
  const IniFile ini(dir.Path() + "nada.ini");
  EXPECT_EQ(ini.ReadString("s", "k"), "");
  EXPECT_EQ(ini.ReadString("s", "k", "padrao"), "padrao");
  EXPECT_FALSE(dir.Exists("nada.ini"));
}

TEST(Profile, FolderInsteadOfFileReadsAsEmpty) {
  test::TempDir dir;
  dir.Write("pasta.ini/x", "");
  const IniFile ini(dir.Path() + "pasta.ini");
  EXPECT_EQ(ini.ReadString("s", "k"), "");
}

TEST(ProfileDeathTest, APipeReadsAsEmptyWithoutWaiting) {
  // A pipe without a writer, say in place of Codigos.ini, would hold an ordinary open for ever.
  test::TempDir dir;
  QV_SKIP_WITHOUT(kFifo);
  const std::string pipe = dir.Path() + "Codigos.ini";
  ASSERT_TRUE(test::MakeFifo(pipe));
  // EXPECT_EXIT runs the block in a child process that must exit with code 0, which happens only
  // when the read comes back empty. _Exit ends the child without running destructors or exit
  // handlers.
  EXPECT_EXIT(
      {
        test::EndAfter(10);
        std::_Exit(IniFile(pipe).ReadString("codigos", "nome1").empty() ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(Profile, ASparseFileOfTerabytesReadsUpToItsFirstZeroByte) {
  // A crafted index may claim any size; only what stands before its first zero byte is read.
  test::TempDir dir;
  const std::string path = dir.Write("lei.idx", "[indice]\r\n1=Um\r\n");
  std::error_code ec;
  // Growing the file to 1 << 40 bytes fills it with zeros, so the first zero byte comes right
  // after the 16 bytes written. Where the resize fails, the test is skipped.
  std::filesystem::resize_file(path, std::uintmax_t{1} << 40, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  const IniFile ini(path);
  EXPECT_EQ(ini.ReadString("indice", "1"), "Um");
  EXPECT_EQ(ini.ReadString("indice", "2"), "");
}

// A file one byte over kMaxTextFileBytes reads as empty. A write must then fail and leave the size
// unchanged rather than rebuild the file from nothing.
TEST(Profile, AFilePastTheCapReadsAsEmptyAndIsNotOverwritten) {
  test::TempDir dir;
  std::string text = "[indice]\r\n1=Um\r\n";
  text.resize(kMaxTextFileBytes + 1, ';');
  const std::string path = dir.Write("r.ini", text);
  IniFile ini(path);
  EXPECT_EQ(ini.ReadString("indice", "1"), "");
  EXPECT_FALSE(ini.WriteString("indice", "2", "b"));
  EXPECT_EQ(std::filesystem::file_size(path), kMaxTextFileBytes + 1);
}

// A write to a missing file creates it with the section header and the key, each line ended by CR
// LF. The same object reads the value back even with the section name in another case.
TEST(Profile, WriteCreatesFileAndSectionWithCrLf) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("indice", "1", "3-2"));
  EXPECT_EQ(dir.Read("r.ini"), "[indice]\r\n1=3-2\r\n");
  EXPECT_EQ(ini.ReadString("INDICE", "1"), "3-2");
}

// What a writer of INI files relies on: a value written through QuotedIniValue reads back as it
// was, quotes included, and the blanks trimmed are the reader's own.
TEST(Profile, QuotedValuesReadBackUnchanged) {
  const std::string values[] = {"simples", "\"entre aspas\"", "'apóstrofos'", "\"", "\"meia", "''", "\"x'"};
  // Each value gets a fresh folder, so no earlier write can answer the read.
  for (const std::string& value : values) {
    test::TempDir dir;
    IniFile ini(dir.Path() + "r.ini");
    ASSERT_TRUE(ini.WriteString("s", "k", QuotedIniValue(value)));
    EXPECT_EQ(IniFile(dir.Path() + "r.ini").ReadString("s", "k"), value) << value;
  }
  // Space, tab, vertical tab, form feed, CR and LF are trimmed from both ends, while byte 0xA0
  // does not count as blank.
  EXPECT_EQ(TrimIniBlanks(" \t\v\fa b\r\n"), "a b");
  EXPECT_FALSE(IsIniBlank('\xA0'));
}

// The replaced key stays in its place, is written in the caller's letter case, and the comment
// before the first section survives. Every LF line end becomes CR LF.
TEST(Profile, WriteReplacesAnExistingKeyInPlace) {
  test::TempDir dir;
  dir.Write("r.ini", "; nota\n[a]\nx=1\nY=2\n[b]\nz=3\n");
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("A", "y", "novo"));
  EXPECT_EQ(dir.Read("r.ini"), "; nota\r\n[a]\r\nx=1\r\ny=novo\r\n[b]\r\nz=3\r\n");
  EXPECT_EQ(ini.ReadString("a", "Y"), "novo");
}

// A new key goes after the section's last key and before the blank line that follows it. A new
// section goes at the end, after a blank line.
TEST(Profile, WriteAddsANewKeyAtTheEndOfItsSection) {
  test::TempDir dir;
  dir.Write("r.ini", "[a]\r\nx=1\r\n\r\n[b]\r\nz=3\r\n");
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("a", "w", "2"));
  ASSERT_TRUE(ini.WriteString("c", "k", "v"));
  EXPECT_EQ(dir.Read("r.ini"), "[a]\r\nx=1\r\nw=2\r\n\r\n[b]\r\nz=3\r\n\r\n[c]\r\nk=v\r\n");
  const IniFile other(dir.Path() + "r.ini");
  EXPECT_EQ(other.ReadString("a", "w"), "2");
  EXPECT_EQ(other.ReadString("c", "k"), "v");
  EXPECT_EQ(other.ReadString("b", "z"), "3");
}

TEST(Profile, ManyNumberedKeysReadBackInOrder) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "r.ini");
  std::string expected = "[indice]\r\n";
  // Five hundred keys appended one at a time must stay in numeric order.
  for (int n = 1; n <= 500; ++n) {
    const std::string key = std::to_string(n);
    ASSERT_TRUE(ini.WriteString("indice", key, "1-" + key));
    expected += key + "=1-" + key + "\r\n";
  }
  ASSERT_TRUE(ini.WriteString("indice", "250", "mudou"));
  // 9 is the length of "250=1-250", so only that line is swapped in the expected text.
  expected.replace(expected.find("250=1-250"), 9, "250=mudou");
  EXPECT_EQ(dir.Read("r.ini"), expected);
  const IniFile other(dir.Path() + "r.ini");
  EXPECT_EQ(other.ReadString("indice", "500"), "1-500");
  EXPECT_EQ(other.ReadString("indice", "250"), "mudou");
  EXPECT_EQ(other.ReadString("indice", "501"), "");
}

TEST(Profile, AppendAfterALastLineWithoutLineEndStartsANewLine) {
  test::TempDir dir;
  dir.Write("r.ini", "[indice]\r\n1=a");
  IniFile ini(dir.Path() + "r.ini");
  // Key 2 must start a new line; written straight after "1=a" it would join into one line and
  // change the value of key 1.
  ASSERT_TRUE(ini.WriteString("indice", "2", "b"));
  const IniFile other(dir.Path() + "r.ini");
  EXPECT_EQ(other.ReadString("indice", "1"), "a");
  EXPECT_EQ(other.ReadString("indice", "2"), "b");
}

TEST(Profile, WriteToAFileWithAZeroByteKeepsWhatReadersSee) {
  // Readers stop at the zero byte, so a key appended after it would be lost to them.
  test::TempDir dir;
  // The length 17 keeps the 15 bytes of text, the zero byte and one more byte, so the zero byte
  // sits right after key 1.
  dir.Write("r.ini", std::string("[indice]\r\n1=a\r\n\0lixo\r\n", 17));
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("indice", "2", "b"));
  const IniFile other(dir.Path() + "r.ini");
  EXPECT_EQ(other.ReadString("indice", "1"), "a");
  EXPECT_EQ(other.ReadString("indice", "2"), "b");
}

TEST(Profile, WriteAfterAnotherWriterChangedTheFileKeepsBoth) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("indice", "1", "a"));
  // A second object writes key 9 after the first object's write, which leaves the first object's
  // view of the file out of date.
  IniFile other(dir.Path() + "r.ini");
  ASSERT_TRUE(other.WriteString("indice", "9", "z"));
  // The first reader's copy is stale: it must not append blindly after what it knows.
  ASSERT_TRUE(ini.WriteString("indice", "2", "b"));
  const IniFile fresh(dir.Path() + "r.ini");
  EXPECT_EQ(fresh.ReadString("indice", "1"), "a");
  EXPECT_EQ(fresh.ReadString("indice", "2"), "b");
  EXPECT_EQ(fresh.ReadString("indice", "9"), "z");
}

TEST(Profile, WriteAfterTheFileWasDeletedStartsAfresh) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "r.ini");
  ASSERT_TRUE(ini.WriteString("indice", "1", "a"));
  // The file is removed behind the object's back, so the next write must build a new file holding
  // only key 2, not key 1 from the object's earlier view.
  ASSERT_EQ(::unlink((dir.Path() + "r.ini").c_str()), 0);
  ASSERT_TRUE(ini.WriteString("indice", "2", "b"));
  EXPECT_EQ(dir.Read("r.ini"), "[indice]\r\n2=b\r\n");
}

TEST(Profile, WriteFailsInAMissingFolder) {
  test::TempDir dir;
  IniFile ini(dir.Path() + "nao-existe/r.ini");
  // The write fails without creating the missing folder.
  EXPECT_FALSE(ini.WriteString("indice", "1", "a"));
  EXPECT_FALSE(dir.Exists("nao-existe"));
}

TEST(Profile, WriteFailsOnAFolderAndLeavesItAlone) {
  test::TempDir dir;
  dir.Write("r.ini/dentro", "x");
  IniFile ini(dir.Path() + "r.ini");
  EXPECT_FALSE(ini.WriteString("indice", "1", "a"));
  EXPECT_EQ(dir.Read("r.ini/dentro"), "x");
}

TEST(Profile, FailedWritesLeaveTheFileIntact) {
  QV_SKIP_WITHOUT(kPermissionChecks);
  test::TempDir dir;
  const std::string path = dir.Write("sub/r.ini", "[indice]\r\n1=a\r\n");
  {
    // An unreadable file must not be replaced by one holding only the new key.
    ASSERT_TRUE(test::SetPermissions(path, 0200));
    // With mode 0200 the owner may write but not read, so the write cannot see key 1 and must fail
    // rather than replace the file with only key 2.
    IniFile ini(path);
    EXPECT_FALSE(ini.WriteString("indice", "2", "b"));
    ASSERT_TRUE(test::SetPermissions(path, 0600));
    EXPECT_EQ(dir.Read("sub/r.ini"), "[indice]\r\n1=a\r\n");
  }
  {
    // A folder that cannot take the new file.
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("indice", "1"), "a");
    // With the folder at 0500 no new file can be made in it, so both replacing a key and adding a
    // section fail, and the file and the value read keep their old content.
    ASSERT_TRUE(test::SetPermissions(dir.Path() + "sub", 0500));
    EXPECT_FALSE(ini.WriteString("indice", "1", "z"));
    EXPECT_FALSE(ini.WriteString("outra", "1", "z"));
    ASSERT_TRUE(test::SetPermissions(dir.Path() + "sub", 0700));
    EXPECT_EQ(dir.Read("sub/r.ini"), "[indice]\r\n1=a\r\n");
    EXPECT_EQ(ini.ReadString("indice", "1"), "a");
  }
}

}  // namespace
}  // namespace qv::platform
