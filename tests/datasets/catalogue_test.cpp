/*
 * Tests how the code catalogue is read. The catalogue is an INI file in the data folder whose
 * numbered nome and arquivo keys give each code's shown name and base file name. Entries are read
 * in number order until a name is empty or absent, kept only when all four code files are present,
 * and capped at thirty. Further cases check CatalogueFile's writing and key numbering, and check
 * the bundled library and its manifest against each other.
 */
#include "catalogue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ansi.h"
#include "library.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

// A program folder whose data folder holds the given catalogue lines (without the section
// line) and, for each base name listed, the code files with the given extensions.
class Catalogue : public testing::Test {
 protected:
  // The section line is written here, so callers pass only the key lines.
  void WriteCatalogue(const std::string& lines) { dir_.Write("dados/Codigos.ini", "[codigos]\r\n" + lines); }
  // Each file holds a single placeholder byte.
  void WriteCode(const std::string& base, std::vector<std::string> extensions = {".dat", ".idx", ".hdr", ".prc"}) {
    for (const std::string& extension : extensions) dir_.Write("dados/" + base + extension, "x");
  }
  // Base names of the usable entries, in catalogue order.
  std::vector<std::string> Bases() const {
    std::vector<std::string> bases;
    for (const CodeEntry& code : LoadCatalogue(dir_.Path())) bases.push_back(code.baseName);
    return bases;
  }
  static std::string Entry(int n, const std::string& name, const std::string& base) {
    // Entry(2, "B", "b") gives the lines nome2=B and arquivo2=b, each ending in CR LF.
    return "nome" + std::to_string(n) + "=" + name + "\r\narquivo" + std::to_string(n) + "=" + base + "\r\n";
  }

  test::TempDir dir_;
};

// The prefix followed by the number, appended in place: GCC 12 at -O3 sees an overlap that
// cannot happen (-Wrestrict) in a literal + std::to_string(n).
std::string Numbered(const char* prefix, int n) {
  std::string text = prefix;
  text += std::to_string(n);
  return text;
}

TEST_F(Catalogue, ListsUsableCodesInOrderWithTheirNames) {
  WriteCatalogue(Entry(1,
                       "C\xf3"
                       "digo Civil",
                       "civil") +
                 Entry(2, "  \"Penal\" ", "penal"));
  WriteCode("civil");
  WriteCode("penal");
  const std::vector<CodeEntry> codes = LoadCatalogue(dir_.Path());
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0].displayName,
            "C\xf3"
            "digo Civil");
  EXPECT_EQ(codes[0].baseName, "civil");
  // The blanks and the quotes around Penal are stripped from the shown name.
  EXPECT_EQ(codes[1].displayName, "Penal");
  EXPECT_EQ(codes[1].baseName, "penal");
}

TEST_F(Catalogue, AnEmptyNameEndsTheCatalogue) {
  // nome4 is empty, so entry 4 and everything after it are ignored, though d and e have all their
  // files.
  WriteCatalogue(Entry(1, "A", "a") + Entry(2, "B", "b") + Entry(3, "C", "c") + "nome4=\r\narquivo4=d\r\n" +
                 Entry(5, "E", "e"));
  for (const char* base : {"a", "b", "c", "d", "e"}) WriteCode(base);
  EXPECT_EQ(Bases(), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(Catalogue, AnAbsentNameEndsTheCatalogue) {
  // Entry 2 is absent, so reading stops there and entry 3 is never reached.
  WriteCatalogue(Entry(1, "A", "a") + Entry(3, "C", "c"));
  WriteCode("a");
  WriteCode("c");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"a"}));
}

TEST_F(Catalogue, EntriesWithAMissingFileAreSkipped) {
  WriteCatalogue(Entry(1, "A", "a") + Entry(2, "B", "b") + Entry(3, "C", "c") + Entry(4, "D", "d") +
                 Entry(5, "E", "e") + Entry(6, "F", "f"));
  WriteCode("a");
  WriteCode("b", {".dat", ".idx", ".prc"});
  WriteCode("c");
  WriteCode("d", {".idx", ".hdr", ".prc"});
  WriteCode("e", {".dat", ".hdr"});
  WriteCode("f", {".dat", ".idx", ".hdr"});
  // Only a and c have all of .dat, .idx, .hdr and .prc. The others lack one each and are dropped
  // without ending the list.
  EXPECT_EQ(Bases(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(Catalogue, MissingFilesAreReportedInTestingOrder) {
  WriteCode("b", {".dat", ".hdr"});
  // The first absent extension in the order .dat, .idx, .hdr, .prc is reported, and an empty
  // string when none is absent. A base with no files at all reports .dat.
  EXPECT_EQ(MissingCodeFile(dir_.Path() + "dados/", "b"), ".idx");
  WriteCode("c", {".dat", ".idx", ".hdr"});
  EXPECT_EQ(MissingCodeFile(dir_.Path() + "dados/", "c"), ".prc");
  WriteCode("d");
  EXPECT_EQ(MissingCodeFile(dir_.Path() + "dados/", "d"), "");
  EXPECT_EQ(MissingCodeFile(dir_.Path() + "dados/", "z"), ".dat");
}

TEST_F(Catalogue, AFolderInPlaceOfAFileMakesTheEntryUnusable) {
  WriteCatalogue(Entry(1, "A", "a") + Entry(2, "B", "b"));
  WriteCode("a", {".idx", ".hdr", ".prc"});
  // A folder named a.dat stands where the file belongs, and it is not taken as that file.
  dir_.Write("dados/a.dat/x", "");
  WriteCode("b");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"b"}));
}

TEST_F(Catalogue, AtMostThirtyEntries) {
  std::string lines;
  // Forty entries are written, each with all its files, yet only entries 1 to 30 come back.
  for (int n = 1; n <= 40; ++n) {
    lines += Entry(n, Numbered("Nome ", n), Numbered("c", n));
    WriteCode(Numbered("c", n));
  }
  WriteCatalogue(lines);
  const std::vector<std::string> bases = Bases();
  ASSERT_EQ(bases.size(), 30u);
  EXPECT_EQ(bases.front(), "c1");
  EXPECT_EQ(bases.back(), "c30");
}

TEST_F(Catalogue, ALongBaseNameIsKeptWhole) {
  // Sixty characters pass through without being cut.
  const std::string base(60, 'b');
  WriteCatalogue(Entry(1, "Longo", base));
  WriteCode(base);
  EXPECT_EQ(Bases(), (std::vector<std::string>{base}));
}

TEST_F(Catalogue, AnEmptyBaseNeedsFilesNamedByTheirExtensionsAlone) {
  // Entry 1 has a name but no arquivo key, so its base is empty. It is skipped until files named
  // only by their extensions exist, and is then listed first.
  WriteCatalogue("nome1=Sem arquivo\r\n" + Entry(2, "B", "b"));
  WriteCode("b");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"b"}));
  WriteCode("");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"", "b"}));
}

TEST_F(Catalogue, DuplicatesAreAllListed) {
  // Neither repeated names nor repeated bases are merged.
  WriteCatalogue(Entry(1, "Igual", "a") + Entry(2, "Igual", "b") + Entry(3, "Outro", "a"));
  WriteCode("a");
  WriteCode("b");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"a", "b", "a"}));
}

TEST_F(Catalogue, FileNamesMatchWithoutRegardToCase) {
  WriteCatalogue(Entry(1, "A", "Civil"));
  WriteCode("CIVIL", {".DAT", ".IDX", ".HDR", ".PRC"});
  EXPECT_EQ(Bases(), (std::vector<std::string>{"Civil"}));
}

TEST_F(Catalogue, TheCatalogueFileIsFoundWithoutRegardToCase) {
  // Made on Windows, where the name's case does not matter.
  for (const char* name : {"CODIGOS.INI", "codigos.ini"}) {
    SCOPED_TRACE(name);
    test::TempDir dir;
    dir.Write(std::string("dados/") + name, "[codigos]\r\n" + Entry(1, "A", "a"));
    for (const char* extension : {".dat", ".idx", ".hdr", ".prc"}) dir.Write(std::string("dados/a") + extension, "x");
    const std::vector<CodeEntry> codes = LoadCatalogue(dir.Path());
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0].baseName, "a");
  }
}

TEST_F(Catalogue, BaseNamesThatLeaveTheDataFolderAreSkipped) {
  // Every one of these would find its four files if it were followed.
  WriteCatalogue(Entry(1, "Acima", "../fora") + Entry(2, "Sub", "sub/dentro") + Entry(3, "Barra", "sub\\dentro") +
                 Entry(4, "Absoluto", dir_.Path() + "fora") + Entry(5, "Pontos", "..") + Entry(6, "Bom", "bom"));
  for (const std::string extension : {".dat", ".idx", ".hdr", ".prc"}) {
    dir_.Write("fora" + extension, "x");
    dir_.Write("dados/sub/dentro" + extension, "x");
    dir_.Write("dados/sub\\dentro" + extension, "x");
    // This is the name that .. plus an extension would give, such as dados/...dat.
    dir_.Write("dados/..." + extension.substr(1), "x");
  }
  WriteCode("bom");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"bom"}));
}

TEST_F(Catalogue, NoCatalogueMeansNoCode) {
  WriteCode("a");
  // A data folder with no catalogue lists nothing, and so does a program folder that does not
  // exist.
  EXPECT_TRUE(LoadCatalogue(dir_.Path()).empty());
  EXPECT_TRUE(LoadCatalogue(dir_.Path() + "nao-existe/").empty());
}

TEST_F(Catalogue, CatalogueNamesMatchWithoutRegardToCase) {
  // Section and key names match in any case.
  dir_.Write("dados/Codigos.ini", "[CODIGOS]\r\nNOME1=A\r\nArquivo1=a\r\n");
  WriteCode("a");
  EXPECT_EQ(Bases(), (std::vector<std::string>{"a"}));
}

TEST_F(Catalogue, FolderVersionReadsTheFolderGiven) {
  WriteCatalogue(Entry(1, "A", "a"));
  WriteCode("a");
  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(dir_.Path() + "dados/");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].baseName, "a");
  // DataFolder appends dados/ to the folder given.
  EXPECT_EQ(DataFolder("/opt/q/"), "/opt/q/dados/");
}

TEST(CatalogueFile, EntriesUpToTheThirtiethAreWrittenAndReadBack) {
  test::TempDir dir;
  CatalogueFile catalogue(dir.Path() + std::string(CatalogueFile::kFileName));
  ASSERT_TRUE(catalogue.Write(1, "Um", "um"));
  ASSERT_TRUE(catalogue.Write(30, "\"Trinta\"", "trinta"));
  EXPECT_EQ(dir.Read("Codigos.ini"),
            "[codigos]\r\nnome1=Um\r\narquivo1=um\r\nnome30=\"\"Trinta\"\"\r\narquivo30=trinta\r\n");
  const CatalogueFile again(CatalogueFile::PathIn(dir.Path()));
  EXPECT_EQ(again.Read(30).name, "\"Trinta\"");
  EXPECT_EQ(again.Read(30).base, "trinta");
  // An entry never written reads back with an empty name.
  EXPECT_TRUE(again.Read(2).name.empty());
}

TEST(CatalogueFile, KeysAreNumberedAsTheReaderSpellsThem) {
  // EntryNumber gives 1 to 30 for a nome or arquivo key in any case, and -1 for a plain number
  // above 30. It gives 0 for anything else, including a leading zero, another key name, a missing
  // number and the number 0.
  const std::pair<const char*, int> cases[] = {
      {"nome1", 1}, {"ARQUIVO30", 30}, {"Nome30", 30}, {"nome31", -1}, {"arquivo100", -1}, {"nome01", 0},
      {"nome", 0},  {"nome1-1", 0},    {"nome 1", 0},  {"titulo1", 0}, {"arquivo0", 0},
  };
  for (const auto& [key, number] : cases) EXPECT_EQ(CatalogueFile::EntryNumber(key), number) << key;
}

TEST(CatalogueConstitution2020, TheNameSaysWhichTextItIs) {
  // QV_CF2020_DIR is a folder named by the build that holds the Constitution fixture.
  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(QV_CF2020_DIR "/");
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].baseName, "constituicao");
  // The name says which text it is and how far it reaches.
  EXPECT_EQ(codes[0].displayName, "Constitui\xE7\xE3o Federal de 1988 (consolidada at\xE9 a EC n\xBA 108/2020)");
}

}  // namespace
}  // namespace qv::datasets

namespace qv::datasets {
namespace {

// " — texto de DD/MM/20AA" at the end of a code's name.
bool EndsWithTheDaySaved(std::string_view name) {
  constexpr std::string_view kLead = " \xE2\x80\x94 texto de ";
  constexpr std::string_view kShape = "00/00/2000";
  // Too short to hold the lead and the date.
  if (name.size() < kLead.size() + kShape.size()) return false;
  const std::string_view date = name.substr(name.size() - kShape.size());
  if (name.substr(name.size() - kShape.size() - kLead.size(), kLead.size()) != kLead) return false;
  // Each 0 in kShape stands for any digit, and every other character must match exactly, so the
  // slashes are checked and the year must begin with 2.
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = date[i] >= '0' && date[i] <= '9';
    if (kShape[i] == '0' ? !digit : date[i] != kShape[i]) return false;
  }
  const int day = (date[0] - '0') * 10 + (date[1] - '0');
  const int month = (date[3] - '0') * 10 + (date[4] - '0');
  // Day and month are checked on their own, so day 31 of month 2 passes.
  return day >= 1 && day <= 31 && month >= 1 && month <= 12;
}

// The ten main codes, then the nine laws read right after them, in the order of the list of
// codes, each named with the day its text was saved and with the official page it comes from.
TEST(Library, TheManifestListsTheMainCodes) {
  const std::vector<test::LibraryCode> library = test::LibraryManifest();
  std::vector<std::string> bases;
  for (const test::LibraryCode& code : library) {
    bases.push_back(code.base);
    EXPECT_TRUE(EndsWithTheDaySaved(code.name)) << code.name;
    // Each address must begin with the prefix tested here and end in .htm.
    EXPECT_TRUE(code.address.starts_with("https://www.planalto.gov.br/ccivil_03/")) << code.address;
    EXPECT_TRUE(code.address.ends_with(".htm")) << code.address;
  }
  EXPECT_EQ(bases,
            (std::vector<std::string>{"cf", "cc", "cpc", "cp", "cpp", "clt", "cdc", "ctn", "eca", "lindb", "lep",
                                      "drogas", "hediondos", "mariapenha", "lcp", "ctb", "mandseg", "l8112", "lgpd"}));
}

// The built bin/dados holds the codes of fontes/biblioteca.txt, in its order, each as one code
// under its own name or as volumes named after the articles they hold.
TEST(Library, TheCatalogueHoldsTheManifestInItsOrder) {
  const std::vector<test::LibraryCode> library = test::LibraryManifest();
  ASSERT_FALSE(library.empty());
  // QV_BIN_DIR names the built program folder.
  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(QV_BIN_DIR "/dados/");
  std::size_t at = 0;
  for (const test::LibraryCode& code : library) {
    SCOPED_TRACE(code.base);
    const std::optional<std::string> name = platform::Utf8To1252(code.name);
    ASSERT_TRUE(name.has_value());
    ASSERT_LT(at, codes.size());
    // A code kept whole must carry exactly the manifest's name in Windows-1252.
    if (codes[at].baseName == code.base) {
      EXPECT_EQ(codes[at].displayName, *name);
      ++at;
      continue;
    }
    int volume = 1;
    // Otherwise the next entries must run base-1, base-2 and so on, each name starting with the
    // manifest's name and the lead shown. The loop leaves volume one past the last volume found,
    // so volume 3 means at least two volumes.
    for (; at < codes.size() && codes[at].baseName == code.base + "-" + std::to_string(volume); ++at, ++volume) {
      EXPECT_EQ(codes[at].displayName.rfind(*name + " \x97 arts. ", 0), 0u) << codes[at].displayName;
    }
    EXPECT_GE(volume, 3) << "neither one code nor two or more volumes";
  }
  // Every catalogue entry must be accounted for by the manifest, with none left over.
  EXPECT_EQ(at, codes.size());
}

}  // namespace
}  // namespace qv::datasets
