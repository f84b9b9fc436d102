/*
 * Tests the data set layer. The first cases cover helpers on characters and on dash-joined topic
 * keys, opening a code's .idx, .hdr and .dat files in any letter case, and laying the index out
 * level by level down to at most 31 levels. The rest walk every bundled code. They check line ends
 * and encoding, the RTF header, the order of markers and the balance of bodies, and the search
 * file's markers. They also check articles with two letter groups, and that resolved references
 * into the code on screen do not name another act.
 */
#include "dataset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ansi.h"
#include "article_lookup.h"
#include "catalogue.h"
#include "files.h"
#include "reference_resolver.h"
#include "references.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

using Titles = std::vector<std::string>;

TEST(CharFunctions, PositionsAndCounts) {
  struct Case {
    char ch;
    std::string s;
    int lastPos;
    int count;
  };
  const Case cases[] = {
      {'-', "1-2-3", 4, 2}, {'-', "12", 0, 0},           {'-', "-", 1, 1}, {'-', "", 0, 0},
      {'[', "a[b[", 4, 2},  {'\xe7', "a\xe7\xc7", 2, 1}, {'a', "A", 0, 0}, {'-', "-12", 1, 1},
  };
  for (const Case& c : cases) {
    // LastCharPos counts from 1 and gives 0 when the character is absent: '-' in 1-2-3 is at 4.
    // Bytes are matched exactly, so 'a' is not found in A.
    EXPECT_EQ(LastCharPos(c.ch, c.s), c.lastPos) << c.s;
    EXPECT_EQ(CountChar(c.ch, c.s), c.count) << c.s;
  }
}

TEST(Keys, Depth) {
  // Blanks and control bytes are trimmed from both ends before the dash-separated parts are
  // counted. A leading NUL and a trailing 0x1F around 3-1 leave depth 2, and the blank inside 1 -2
  // still gives two parts.
  const std::pair<std::string, int> cases[] = {
      {"", 0},
      {"7", 1},
      {"1-2-3", 3},
      {" 1-2 ", 2},
      {"\t\r\n", 0},
      {std::string("\0"
                   "3-1\x1f",
                   5),
       2},
      {"1 -2", 2},
  };
  for (const auto& [key, depth] : cases) EXPECT_EQ(KeyDepth(key), depth) << key;
}

TEST(Keys, OnlyKeysSpelledAsTheReaderComposesThemAreTopicKeys) {
  // Each part must be a positive decimal with no leading zero, sign or blank. A part of 2147483648
  // still passes, so parts are judged by spelling and not as an int.
  for (const char* key : {"1", "3-1-12", "10", "2147483648-7"}) EXPECT_TRUE(IsTopicKey(key)) << key;
  for (const char* key : {"", "0", "01", "1-02", "1-0", "-1", "1-", "1--2", "1 ", " 1", "1 -2", "+1", "1]", "a"}) {
    EXPECT_FALSE(IsTopicKey(key)) << key;
  }
}

TEST(Keys, ChildAndComposedKeys) {
  // An empty parent gives the position alone; otherwise a dash joins the parent and the position.
  EXPECT_EQ(ChildKey("", 3), "3");
  EXPECT_EQ(ChildKey("1-2", 10), "1-2-10");
  EXPECT_EQ(ChildKey("", 2147483647), "2147483647");
  const int positions[] = {3, 1, 12};
  EXPECT_EQ(ComposeKey(positions), "3-1-12");
  EXPECT_EQ(ComposeKey(std::span<const int>(positions, 1)), "3");
  // No positions compose the empty key, which is the root.
  EXPECT_EQ(ComposeKey({}), "");
}

// A data folder with one code "c" whose index holds the given keys, each titled "T" + key.
class Index : public testing::Test {
 protected:
  void WriteIndex(const std::vector<std::string>& keys) {
    std::string text = "[indice]\r\n";
    // Key K gets the title T followed by K, so 1-2 is titled T1-2.
    for (const std::string& key : keys) text += key + "=T" + key + "\r\n";
    dir_.Write("dados/c.idx", text);
  }
  DataSet Open() const { return OpenDataSet(dir_.Path(), "c"); }

  test::TempDir dir_;
};

TEST_F(Index, TopicTitleLooksUpSectionIndice) {
  // Only the section named indice, in any case, is read. Titles are trimmed, an empty title reads
  // as none, and 01 is never key 1. A default DataSet has no index and gives empty titles.
  dir_.Write("dados/c.idx", "[outra]\r\n1=errado\r\n[Indice]\r\n1= Um \r\n2=\r\n01=zero\r\n");
  const DataSet dataSet = Open();
  EXPECT_EQ(TopicTitle(dataSet, "1"), "Um");
  EXPECT_EQ(TopicTitle(dataSet, "2"), "");
  EXPECT_EQ(TopicTitle(dataSet, "3"), "");
  EXPECT_EQ(TopicTitle(DataSet{}, "1"), "");
}

TEST_F(Index, OpenReadsHeaderAndDataWhole) {
  dir_.Write("dados/c.hdr", std::string("{\\rtf1\0lixo", 11));
  dir_.Write("dados/c.dat", "[1\r\n\xe9{\\b x}\r\n");
  const DataSet dataSet = Open();
  // The header ends at its NUL byte, while the data text keeps every byte, line ends included.
  EXPECT_EQ(dataSet.headerText, "{\\rtf1");
  EXPECT_EQ(dataSet.dataText, "[1\r\n\xe9{\\b x}\r\n");
  // An index object exists even with no .idx file.
  ASSERT_NE(dataSet.indexIni, nullptr);
  EXPECT_EQ(TopicTitle(dataSet, "1"), "");  // no index file: every lookup is empty
  EXPECT_EQ(CollectTopicLevels(dataSet, "").levelCount, 0);
}

TEST_F(Index, OpenFindsFilesWithoutRegardToCase) {
  dir_.Write("dados/C.IDX", "[indice]\r\n1=Um\r\n");
  dir_.Write("dados/C.Hdr", "{\\rtf1");
  EXPECT_EQ(TopicTitle(Open(), "1"), "Um");
  EXPECT_EQ(Open().headerText, "{\\rtf1");
  // The path names the file under whatever letter case the system needs.
  EXPECT_EQ(platform::ReadWholeFile(CodeFilePath(dir_.Path(), "c", ".idx")), "[indice]\r\n1=Um\r\n");
  EXPECT_EQ(CodeFilePath(dir_.Path(), "c", ".prc"), dir_.Path() + "dados/c.prc");
}

TEST_F(Index, ListChildrenStopsAtTheFirstGap) {
  // 1-3 is absent, so 1-4 is never listed: children are asked for by number from 1 until one has
  // no title.
  WriteIndex({"1", "1-1", "1-2", "1-4", "2", "3"});
  const DataSet dataSet = Open();
  EXPECT_EQ(ListChildren(dataSet, "1"), (Titles{"T1-1", "T1-2"}));
  EXPECT_EQ(ListChildren(dataSet, ""), (Titles{"T1", "T2", "T3"}));
  EXPECT_EQ(ListChildren(dataSet, "2"), Titles{});
}

TEST_F(Index, KeysWithLeadingZerosOrBlanksAreNeverFound) {
  dir_.Write("dados/c.idx", "[indice]\r\n01=zero\r\n1-01=zero\r\n");
  // Since 01 is not a key, the root has no first child and so no children at all.
  EXPECT_EQ(ListChildren(Open(), ""), Titles{});
  dir_.Write("dados/c.idx", "[indice]\r\n1=Um\r\n1-01=zero\r\n");
  EXPECT_EQ(ListChildren(Open(), "1"), Titles{});
}

// keys builds the index and prefix is the key selected. levels holds the expected titles of each
// level below the prefix, and count is the depth of the prefix plus the levels found.
struct LevelsCase {
  const char* name;
  std::vector<std::string> keys;
  std::string prefix;
  std::vector<Titles> levels;
  int count;
};

class Levels : public Index, public testing::WithParamInterface<LevelsCase> {};

TEST_P(Levels, FollowFirstChildren) {
  const LevelsCase& c = GetParam();
  WriteIndex(c.keys);
  const TopicLevels result = CollectTopicLevels(Open(), c.prefix);
  EXPECT_EQ(result.levels, c.levels);
  EXPECT_EQ(result.levelCount, c.count);
}

const std::vector<std::string> kTree = {"1", "1-1", "1-1-1", "2"};

// Each level below the prefix lists the children of the first entry of the level above: for the
// root that is 1 and 2, then the children of 1, then those of 1-1. That is why 2-2 is never
// reached when 2-1 is absent, and why 1-2-1 is left out of WiderLevels.
INSTANTIATE_TEST_SUITE_P(Cases, Levels,
                         testing::Values(LevelsCase{"Root", kTree, "", {{"T1", "T2"}, {"T1-1"}, {"T1-1-1"}}, 3},
                                         LevelsCase{"Leaf", kTree, "2", {}, 1},
                                         LevelsCase{"Middle", kTree, "1-1", {{"T1-1-1"}}, 3},
                                         LevelsCase{"PrefixWithBlanks", kTree, " 1 ", {{"T1-1"}, {"T1-1-1"}}, 3},
                                         LevelsCase{"SecondChildOutOfReach", {"1", "2", "2-2"}, "2", {}, 1},
                                         LevelsCase{"EmptyIndex", {}, "", {}, 0},
                                         LevelsCase{"WiderLevels",
                                                    {"1", "1-1", "1-2", "1-1-1", "1-1-2", "1-1-3", "1-2-1", "2"},
                                                    "",
                                                    {{"T1", "T2"}, {"T1-1", "T1-2"}, {"T1-1-1", "T1-1-2", "T1-1-3"}},
                                                    3}),
                         [](const testing::TestParamInfo<LevelsCase>& info) { return info.param.name; });

// The chain 1, 1-1, 1-1-1, ... of the given depth.
std::vector<std::string> Chain(int depth) {
  std::vector<std::string> keys{"1"};
  while (static_cast<int>(keys.size()) < depth) keys.push_back(keys.back() + "-1");
  return keys;
}

TEST_F(Index, AChainOf31LevelsIsLaidOutWhole) {
  WriteIndex(Chain(31));
  const TopicLevels result = CollectTopicLevels(Open(), "");
  ASSERT_EQ(result.levels.size(), 31u);
  EXPECT_EQ(result.levelCount, 31);
  EXPECT_EQ(result.levels.back(), Titles{"T" + Chain(31).back()});
}

TEST_F(Index, AChainOf32LevelsStopsAtLevel31) {
  WriteIndex(Chain(32));
  const DataSet dataSet = Open();
  const TopicLevels result = CollectTopicLevels(dataSet, "");
  // At most 31 levels are laid out, so the key at depth 32 is never read.
  ASSERT_EQ(result.levels.size(), 31u);
  EXPECT_EQ(result.levelCount, 31);
  EXPECT_EQ(result.levels.back(), Titles{"T" + Chain(31).back()});
  // Below a key of depth 31 nothing is looked for; from depth 30 one level remains.
  const TopicLevels fromDeepest = CollectTopicLevels(dataSet, Chain(31).back());
  EXPECT_TRUE(fromDeepest.levels.empty());
  EXPECT_EQ(fromDeepest.levelCount, 31);
  const TopicLevels fromDepth30 = CollectTopicLevels(dataSet, Chain(30).back());
  EXPECT_EQ(fromDepth30.levels.size(), 1u);
  EXPECT_EQ(fromDepth30.levelCount, 31);
}

TEST_F(Index, TitlesOfBadIndexFilesAreEmpty) {
  // Bytes that are no INI text, an unclosed section, a line without '=' and a line of 5000 '='
  // each leave the index without titles.
  for (const std::string& content : {std::string("\xff\xfe\x00\x01", 4), std::string("[indice"),
                                     std::string("[indice]\r\n1"), std::string(5000, '=')}) {
    dir_.Write("dados/c.idx", content);
    const DataSet dataSet = Open();
    EXPECT_EQ(TopicTitle(dataSet, "1"), "");
    EXPECT_EQ(CollectTopicLevels(dataSet, "").levelCount, 0);
  }
}

// The Constitution as of 2020, built from tests/fixtures/leis/constituicao-federal.md.
TEST(Constitution2020, TheConstitutionGoesFromTheTitlesDownToTheArticles) {
  const DataSet dataSet = OpenDataSetFromFolder(QV_CF2020_DIR "/", "constituicao");
  EXPECT_EQ(TopicTitle(dataSet, "1"), "Pre\xE2mbulo");
  EXPECT_EQ(TopicTitle(dataSet, "2"), "T\xEDtulo I: Dos Princ\xEDpios Fundamentais");
  EXPECT_EQ(TopicTitle(dataSet, "2-1"), "Art. 1\xBA");
  // Título IV, Capítulo I, Seção VIII, Subseção II: Art. 60 on level 5.
  const TopicLevels levels = CollectTopicLevels(dataSet, "5-1-8");
  // A count of 5 is the depth 3 of 5-1-8 plus the two levels found below it.
  EXPECT_EQ(levels.levelCount, 5);
  EXPECT_EQ(TopicTitle(dataSet, "5-1-8-2"), "Subse\xE7\xE3o II: Da Emenda \xE0 Constitui\xE7\xE3o");
  EXPECT_EQ(TopicTitle(dataSet, "5-1-8-2-1"), "Art. 60");
  EXPECT_NE(dataSet.dataText.find("\\b "), std::string::npos);
  EXPECT_NE(dataSet.dataText.find("\\i "), std::string::npos);
}

}  // namespace
}  // namespace qv::datasets

namespace qv::datasets {
namespace {

// Walks the index in pre-order, asking for children 1, 2 and so on until one has no title, and
// never descends below depth kMaxLevels.
void CollectKeys(const DataSet& dataSet, const std::string& prefix, std::vector<std::string>& keys) {
  for (int n = 1; !TopicTitle(dataSet, ChildKey(prefix, n)).empty(); ++n) {
    const std::string key = ChildKey(prefix, n);
    keys.push_back(key);
    if (KeyDepth(key) < kMaxLevels) CollectKeys(dataSet, key, keys);
  }
}

// Counts opening braces minus closing ones and fails as soon as a closing brace has no opening
// one. The character after a backslash is skipped, so escaped braces do not count.
bool Balanced(std::string_view rtf) {
  int depth = 0;
  for (std::size_t i = 0; i < rtf.size(); ++i) {
    if (rtf[i] == '\\') {
      ++i;  // an escaped brace or backslash is text
    } else if (rtf[i] == '{') {
      ++depth;
    } else if (rtf[i] == '}' && --depth < 0) {
      return false;
    }
  }
  // A brace still open at the end fails as well.
  return depth == 0;
}

bool IsKeyChar(char c) { return (c >= '0' && c <= '9') || c == '-'; }

// The keys of the markers of a text, in order: "[" and the key, up to the first other character.
std::vector<std::string> MarkerKeys(std::string_view text) {
  std::vector<std::string> keys;
  for (std::size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    std::size_t end = at + 1;
    while (end < text.size() && IsKeyChar(text[end])) ++end;
    keys.emplace_back(text.substr(at + 1, end - at - 1));
  }
  return keys;
}

TEST(BundledData, EveryCodeKeepsTheDataRules) {
  const std::string folder = QV_BIN_DIR "/dados/";
  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(folder);
  ASSERT_GE(codes.size(), 1u);
  bool italic = false;
  for (const CodeEntry& code : codes) {
    SCOPED_TRACE(code.baseName);
    const DataSet dataSet = OpenDataSetFromFolder(folder, code.baseName);
    std::vector<std::string> keys;
    CollectKeys(dataSet, "", keys);
    ASSERT_FALSE(keys.empty());

    // Windows-1252 with CR LF, not UTF-8.
    const std::string index =
        platform::ReadWholeFile(CodeFilePathInFolder(folder, code.baseName, ".idx"), platform::kMaxTextFileBytes);
    const std::string search =
        platform::ReadWholeFile(CodeFilePathInFolder(folder, code.baseName, ".prc"), platform::kMaxTextFileBytes);
    for (const std::string* text : {&index, &search, &dataSet.dataText, &dataSet.headerText}) {
      for (std::size_t at = text->find('\n'); at != std::string::npos; at = text->find('\n', at + 1)) {
        // Every LF must have a CR right before it, and an LF at offset 0 fails.
        ASSERT_TRUE(at > 0 && (*text)[at - 1] == '\r');
      }
    }
    // An index that converted as UTF-8 would fail here. Each index therefore needs at least one
    // byte sequence that is not valid UTF-8, such as a Windows-1252 accented letter.
    EXPECT_FALSE(platform::Utf8To1252(index).has_value());

    // The header opens a document that one body and "}" close; it defines font 0.
    EXPECT_EQ(dataSet.headerText.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(dataSet.headerText.find("{\\f0"), std::string::npos);
    EXPECT_NE(dataSet.headerText.find("{\\colortbl"), std::string::npos);

    // Markers in pre-order: the first occurrence of "[" + K is K's own marker or its first
    // child's; bodies are balanced and hold bold and italic.
    for (const std::string& key : keys) {
      SCOPED_TRACE(key);
      const std::size_t at = dataSet.dataText.find("[" + key);
      ASSERT_NE(at, std::string::npos);
      const std::size_t after = at + 1 + key.size();
      // A key character after [K means this first match is a longer key. Only [K-1 is allowed
      // there, meaning K has children and no marker of its own.
      if (after < dataSet.dataText.size() && IsKeyChar(dataSet.dataText[after])) {
        EXPECT_EQ(dataSet.dataText.compare(at, key.size() + 3, "[" + key + "-1"), 0);
      } else {
        const std::size_t next = dataSet.dataText.find('[', after);
        // Otherwise the body runs to the next '[', or to the end of the data when there is none.
        // It must balance by itself and must close the header's open group with one final brace.
        const std::string_view body = std::string_view(dataSet.dataText).substr(after, next - after);
        EXPECT_TRUE(Balanced(body));
        EXPECT_TRUE(Balanced(dataSet.headerText + std::string(body) + "}"));
      }
    }
    EXPECT_NE(dataSet.dataText.find("\\b "), std::string::npos);
    // Some laws have no italic text at all; the library as a whole has.
    italic = italic || dataSet.dataText.find("\\i ") != std::string::npos;

    // The search text has one marker line per body, in the same order, each a key of the index.
    std::vector<std::string> searchKeys;
    for (std::size_t line = 0; line < search.size();) {
      const std::size_t end = search.find("\r\n", line);
      // A line starting with '[' gives its key as the rest of the line, and a last line without CR
      // LF runs to the end of the text.
      if (search[line] == '[') searchKeys.push_back(search.substr(line + 1, end - line - 1));
      line = end == std::string::npos ? search.size() : end + 2;
    }
    // The search file's keys must match the markers of the data one for one, in order.
    EXPECT_EQ(searchKeys, MarkerKeys(dataSet.dataText));
    for (const std::string& key : searchKeys) EXPECT_FALSE(TopicTitle(dataSet, key).empty()) << key;
  }
  EXPECT_TRUE(italic);
}

// The Penal Code's articles with two groups of letters, which the importer once glued to the
// article before them.
TEST(BundledData, ThePenalCodeHasArticlesWithTwoGroupsOfLetters) {
  const std::string folder = QV_BIN_DIR "/dados/";
  const platform::IniFile index(CodeFilePathInFolder(folder, "cp", ".idx"));
  const ArticleTable table(index);
  for (const char* label : {"359-M", "359-M-A", "359-M-B", "359-N"}) {
    const ArticleTable::Topic* topic = table.Find(label);
    ASSERT_NE(topic, nullptr) << label;
    // Each label must be a topic whose title normalizes back to exactly that label, so 359-M-A is
    // not taken for 359-M.
    EXPECT_EQ(NormalizeTitleArticle(topic->title), label);
  }
}

// The words after a reference up to its sentence's end, five at most (further on a clause of its
// own begins: "art. 334, a partir da data da publicação do Decreto nº 24.693"): whether they name
// an act other than the code's own, or a law of the library other than the code.
bool NamesAnotherLaw(std::string_view text, std::size_t at, const ReferenceResolver& library, int current) {
  constexpr int kWords = 6;
  for (int words = 0; words < kWords && at < text.size(); ++words) {
    // Each round skips blanks, commas and quote marks before reading a word.
    while (at < text.size() && (text[at] == ' ' || text[at] == ',' || text[at] == '"' || text[at] == '\x93' ||
                                text[at] == '\x94' || text[at] == '\xA0')) {
      ++at;
    }
    // A sentence or clause mark ends the search, since the words after it belong to something
    // else.
    if (at >= text.size() || std::string_view(".;:()\r\n").find(text[at]) != std::string_view::npos) return false;
    std::size_t end = text.find_first_of(" ,.;:()\r\n\"", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string word = platform::UpperCase1252(text.substr(at, end - at));
    if (word.starts_with("ART")) return false;  // another article, with its own law
    // After DO, DA, DOS, DAS, NO or NA the rest of the text is read as an act number. An act other
    // than the code's own answers true.
    if (word == "DO" || word == "DA" || word == "DOS" || word == "DAS" || word == "NO" || word == "NA") {
      const std::string_view rest = text.substr(std::min(end + 1, text.size()));
      const ActNumber act = ParseAct(rest);
      if (!act.Empty() && !act.SameAct(library.CodeAct(current))) return true;
      const std::span<const KnownLaw> known = KnownLaws();
      // Failing that, each name of a known law that is four or more characters long is matched,
      // case aside, against the start of the rest. A match whose law resolves to a code other than
      // the current one answers true.
      for (std::size_t k = 0; k < known.size(); ++k) {
        for (const std::string_view name : known[k].names) {
          if (name.size() < 4 || rest.size() < name.size()) continue;
          if (platform::UpperCase1252(rest.substr(0, name.size())) != platform::UpperCase1252(name)) continue;
          LawMention law;
          law.kind = LawMention::Kind::kKnown;
          law.known = static_cast<int>(k);
          if (library.CodeOfLaw(law, current) != current) return true;
        }
      }
    }
    // The next round starts at the separator that ended this word.
    at = end;
  }
  return false;
}

// No reference leads into the code on screen when the words after it name another act.
TEST(BundledData, NoReferenceLeadsIntoTheCodeOnScreenWhenItNamesAnotherAct) {
  const std::string folder = QV_BIN_DIR "/dados/";
  const ReferenceResolver library(folder);
  ASSERT_GE(library.Codes().size(), 1u);
  std::vector<std::string> wrong;
  std::size_t intoTheCode = 0;
  for (int current = 0; current < static_cast<int>(library.Codes().size()); ++current) {
    const std::string& base = library.Codes()[current].baseName;
    const DataSet dataSet = OpenDataSetFromFolder(folder, base);
    const std::vector<std::string> names = [&] {
      std::vector<std::string> all;
      for (const CodeEntry& code : library.Codes()) all.push_back(code.baseName);
      return all;
    }();
    // For a code split into volumes, a reference into any of its volumes counts as a reference
    // into the code.
    const std::vector<int> ownVolumes = VolumesOf(names, current);
    ForEachTopicDocument(dataSet, [&](std::string_view key, const std::string& document) {
      const std::string text = TopicPlainText(document);
      for (const Reference& reference : FindReferences(text)) {
        // Only references with an article and no law named are checked, since those point into the
        // code itself.
        if (reference.article.empty() || reference.law.kind != LawMention::Kind::kThisCode) continue;
        const ReferenceTarget target = library.Resolve(reference, current, key);
        if (target.status != ReferenceTarget::Status::kFound) continue;
        if (std::find(ownVolumes.begin(), ownVolumes.end(), target.code) == ownVolumes.end()) continue;
        ++intoTheCode;
        if (NamesAnotherLaw(text, reference.end, library, current)) {
          // Each listed line shows the reference and up to 80 characters after it, cut at the end
          // of the text.
          wrong.push_back(base + " " + std::string(key) + ": " +
                          text.substr(reference.begin, std::min<std::size_t>(reference.end - reference.begin + 80,
                                                                             text.size() - reference.begin)));
        }
      }
      return true;
    });
  }
  // More than a thousand such references ensure the check does not pass on a near-empty set.
  EXPECT_GT(intoTheCode, 1000u);
  std::string listed;
  for (const std::string& line : wrong) listed += "\n" + line;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " references:" << listed;
}

// "deste Ato" in the Constitution's transitional act never leads to the body's article.
TEST(BundledData, TheTransitionalActsReferencesToItselfStayInIt) {
  const std::string folder = QV_BIN_DIR "/dados/";
  const ReferenceResolver library(folder);
  const int cf = library.CodeIndex("cf");
  ASSERT_GE(cf, 0);
  const ArticleTable* table = library.Articles(cf);
  ASSERT_NE(table, nullptr);
  const DataSet dataSet = OpenDataSetFromFolder(folder, "cf");
  int seen = 0;
  ForEachTopicDocument(dataSet, [&](std::string_view key, const std::string& document) {
    const std::string text = TopicPlainText(document);
    for (const Reference& reference : FindReferences(text)) {
      const std::string words = platform::UpperCase1252(text.substr(reference.begin, reference.end - reference.begin));
      if (words.find("DESTE ATO") == std::string::npos || reference.article.empty()) continue;
      ++seen;
      const ReferenceTarget target = library.Resolve(reference, cf, key);
      if (target.status != ReferenceTarget::Status::kFound) continue;  // a label the act no longer has
      // The target must lie in the same part as the reference and never in the body, whose part
      // name is empty.
      EXPECT_EQ(table->PartOf(target.key), table->PartOf(key)) << words;
      EXPECT_NE(table->PartOf(target.key), "") << words;
    }
    return true;
  });
  // At least 30 such references must be found, so the checks above run on enough cases.
  EXPECT_GE(seen, 30);
}

}  // namespace
}  // namespace qv::datasets
