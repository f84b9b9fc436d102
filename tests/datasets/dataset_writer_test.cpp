/*
 * Tests that publishing a Markdown law source yields data files the reader side reads back as
 * expected: the catalogue loader, the topic index, the rich-text view, the word search and the
 * verifier. The Monta fixture publishes into the "dados" folder of a temporary directory. Its
 * helpers walk the topic tree, render a topic, run the search and snapshot the folder.
 * Parameterized suites push Markdown conventions and error cases through it, and the error cases
 * compare snapshots to show that a failed publish leaves the folder untouched. A last group checks
 * that the rich-text engine's writer and the data writer escape each character alike and that the
 * reader gives it back.
 */
#include "dataset_writer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ansi.h"
#include "catalogue.h"
#include "code_files.h"
#include "dataset.h"
#include "document.h"
#include "files.h"
#include "lines.h"
#include "rich_text.h"
#include "search.h"
#include "temp_dir.h"
#include "topic_display.h"
#include "topic_text.h"
#include "verify.h"

namespace qv::datasets {
namespace {

namespace fs = std::filesystem;

// Builds a code from Markdown into dir/dados and reads it back through the reader's roads.
class Monta : public ::testing::Test {
 protected:
  // Each call rewrites fonte.md and publishes again into the same folder, so one test can publish
  // several times and see replacement in the catalogue. A name of nullopt passes no display name.
  PublishResult Publish(const std::string& markdown, const std::string& base = "lei",
                        std::optional<std::string> name = std::nullopt) {
    PublishRequest request;
    request.sourcePath = dir_.Write("fonte.md", markdown);
    request.folder = Folder();
    request.baseName = base;
    request.nameUtf8 = std::move(name);
    return PublishLaw(request);
  }

  // The trailing slash matters: callers append a base name and extension directly, as in folder +
  // "lei" + ".idx".
  std::string Folder() const { return dir_.Path() + "dados/"; }

  DataSet Open(const std::string& base = "lei") const { return OpenDataSetFromFolder(Folder(), base); }

  // key=title lines, in pre-order, of every topic the topic lists reach.
  static void Tree(const DataSet& dataSet, const std::string& prefix, std::string& out) {
    // Children are tried from 1 upward, and the first key whose title is empty ends that level. A
    // gap in numbering would therefore hide later siblings. Recursing before the next sibling
    // gives pre-order, e.g. 2, 2-1, 2-1-1, 2-1-2, 3.
    for (long long n = 1;; ++n) {
      const std::string key = ChildKey(prefix, n);
      const std::string title = TopicTitle(dataSet, key);
      if (title.empty()) return;
      out += key + "=" + title + "\n";
      Tree(dataSet, key, out);
    }
  }
  static std::string Tree(const DataSet& dataSet) {
    std::string out;
    Tree(dataSet, "", out);
    return out;
  }

  // What the topic view shows for a key: the document through the rich-text control. Every
  // paragraph ends with a break, the last one too.
  static platform::RichText Shown(const DataSet& dataSet, const std::string& key) {
    platform::RichText rich;
    PrepareTopic(rich, ExtractTopic(dataSet.dataText, dataSet.headerText, key), std::nullopt);
    return rich;
  }

  // The keys the word search finds.
  std::vector<std::string> Found(const DataSet& dataSet, const std::string& word, const std::string& base = "lei") {
    // Both the .prc text and the word pass through the same Windows-1252 upper-casing, so a
    // lower-case word matches upper-case text and the reverse. The file is reread on every call so
    // it reflects the latest publish.
    searchText_ = platform::UpperCase1252(platform::ReadWholeFile(CodeFilePathInFolder(Folder(), base, ".prc")));
    std::vector<std::string> keys;
    for (const SearchEntry& entry :
         ScanForWord(platform::SplitLines(searchText_), platform::UpperCase1252(word), dataSet, nullptr, nullptr)) {
      keys.push_back(entry.key);
    }
    return keys;
  }

  // Every file of the folder and its bytes.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error_code overload makes a missing dados folder give an empty map instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path() + "dados", ec)) {
      // Folders are recorded as "<pasta>" so an added or removed empty folder also changes the
      // snapshot; the 1 << 24 limit lets whole files be compared.
      files[entry.path().string()] =
          entry.is_regular_file() ? platform::ReadWholeFile(entry.path().string(), 1 << 24) : std::string("<pasta>");
    }
    return files;
  }

  qv::test::TempDir dir_;
  std::string searchText_;
};

TEST_F(Monta, ACodeReadsBackThroughTheReader) {
  const PublishResult result = Publish(
      "# Lei da Praça\n\n**Preâmbulo**\n\nEsta lei cuida da praça.\n\n"
      "## Título I: Do Uso\n\n### Capítulo I\n\n**Art. 1º** A praça é *de todos*:\n\n"
      "\u2003\u2003I - crianças;\n\n\u2003\u2003II - idosos.\n\n**Art. 2º** O banco é **livre**.\n\n"
      "## Título II: Das Árvores\n\n**Art. 3º** Ninguém corta _árvore_.\n");
  ASSERT_EQ(result.error, "");
  EXPECT_TRUE(result.warnings.empty());
  // Seven is the number of lines in the tree checked below: preamble, two titles, one chapter and
  // three articles. The "# " heading names the code and is not a topic.
  EXPECT_EQ(result.topicCount, 7u);

  const std::vector<CodeEntry> codes = LoadCatalogueFromFolder(Folder());
  ASSERT_EQ(codes.size(), 1u);
  // Literals are split after a \x escape because the following letter "a" is a hex digit and would
  // otherwise extend the escape.
  EXPECT_EQ(codes[0].displayName,
            "Lei da Pra\xE7"
            "a");
  EXPECT_EQ(codes[0].baseName, "lei");

  const DataSet dataSet = Open();
  EXPECT_EQ(Tree(dataSet),
            "1=Pre\xE2mbulo\n2=T\xEDtulo I: Do Uso\n2-1=Cap\xEDtulo I\n2-1-1=Art. 1\xBA\n2-1-2=Art. 2\xBA\n"
            "3=T\xEDtulo II: Das \xC1rvores\n3-1=Art. 3\xBA\n");
  const TopicLevels levels = CollectTopicLevels(dataSet, "");
  EXPECT_EQ(levels.levelCount, 1);  // the first topic, the preamble, has no children

  // Emphasis markers are gone from the view, and each paragraph is closed by CRLF.
  EXPECT_EQ(Shown(dataSet, "1").Text(),
            "Pre\xE2mbulo\r\nEsta lei cuida da pra\xE7"
            "a.\r\n");
  // A heading is shown through its first article.
  EXPECT_EQ(Shown(dataSet, "2").Text(),
            "Art. 1\xBA A pra\xE7"
            "a \xE9 de todos:\r\nI - crian\xE7"
            "as;\r\nII - idosos.\r\n");
  EXPECT_EQ(Shown(dataSet, "2-1-2").Text(), "Art. 2\xBA O banco \xE9 livre.\r\n");
  EXPECT_EQ(Shown(dataSet, "3").Text(), "Art. 3\xBA Ningu\xE9m corta \xE1rvore.\r\n");

  // "pra\xC7a" is found in the preamble body and in Art. 1 but not in the code name, which is not
  // a topic.
  EXPECT_EQ(Found(dataSet, "idosos"), (std::vector<std::string>{"2-1-1"}));
  EXPECT_EQ(Found(dataSet, "\xC1RVORE"), (std::vector<std::string>{"3-1"}));
  EXPECT_EQ(Found(dataSet,
                  "pra\xC7"
                  "a"),
            (std::vector<std::string>{"1", "2-1-1"}));
}

TEST_F(Monta, BoldItalicAndIndentationReachTheView) {
  // The first paragraph is plain, the second starts with two em spaces and the third with four
  // ordinary spaces, and each is expected to be indented more than the one before.
  ASSERT_EQ(Publish("**Art. 1º** um *dois* **três** _quatro_ ***cinco***\n\n\u2003\u2003I - recuado\n\n"
                    "    também recuado\n")
                .error,
            "");
  const platform::RichText rich = Shown(Open(), "1");
  const platform::Document& document = rich.document();
  // Three source paragraphs give four document paragraphs, because the final break opens an empty
  // last one.
  ASSERT_EQ(document.paragraphs.size(), 4u);
  std::vector<std::pair<std::u16string, std::pair<bool, bool>>> runs;
  // Single stars and underscores give italic, double stars give bold, triple stars give both; the
  // text between them stays in plain runs.
  for (const platform::Run& run : document.paragraphs[0].runs) {
    runs.push_back({run.text, {run.format.styles.bold, run.format.styles.italic}});
  }
  const decltype(runs) expected = {
      {u"Art. 1\u00BA", {true, false}}, {u" um ", {false, false}},     {u"dois", {false, true}},
      {u" ", {false, false}},           {u"tr\u00EAs", {true, false}}, {u" ", {false, false}},
      {u"quatro", {false, true}},       {u" ", {false, false}},        {u"cinco", {true, true}}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(document.paragraphs[0].format.leftIndent, 0);
  EXPECT_GT(document.paragraphs[1].format.leftIndent, 0);
  EXPECT_GT(document.paragraphs[2].format.leftIndent, document.paragraphs[1].format.leftIndent);
  // The run's font is resolved through the header's font table.
  EXPECT_EQ(document.FontName(document.paragraphs[0].runs[0].format), "Times New Roman");
}

struct ConventionCase {
  const char* name;
  std::string markdown;
  std::string tree;                                            // key=title lines, Windows-1252
  std::map<std::string, std::string> shown;                    // key -> text the view shows, Windows-1252
  // Defaulted so cases that do not test the search can leave it out.
  std::map<std::string, std::vector<std::string>> found = {};  // word (Windows-1252) -> keys the search finds
};

// Each parameter gets a fresh fixture and temporary directory, so cases cannot see one another's
// files.
class Convention : public Monta, public testing::WithParamInterface<ConventionCase> {};

TEST_P(Convention, TreeAndShownText) {
  const PublishResult result = Publish(GetParam().markdown);
  ASSERT_EQ(result.error, "");
  const DataSet dataSet = Open();
  EXPECT_EQ(Tree(dataSet), GetParam().tree);
  // The break is appended here because the view closes every paragraph, the last one too, with
  // CRLF.
  for (const auto& [key, text] : GetParam().shown) EXPECT_EQ(Shown(dataSet, key).Text(), text + "\r\n") << key;
  for (const auto& [word, keys] : GetParam().found) EXPECT_EQ(Found(dataSet, word), keys) << word;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Convention,
    testing::Values(
        ConventionCase{"Levels",
                       "# L\n## T1\n### C1\n#### S1\n**Art. 1** a\n### C2\n**Art. 2** b\n## T2\n**Art. 3** c\n",
                       "1=T1\n1-1=C1\n1-1-1=S1\n1-1-1-1=Art. 1\n1-2=C2\n1-2-1=Art. 2\n2=T2\n2-1=Art. 3\n",
                       {{"1", "Art. 1 a"}, {"1-2", "Art. 2 b"}, {"2-1", "Art. 3 c"}}},
        // A skipped level goes one below its parent; a later heading closes the deeper ones.
        ConventionCase{"SkippedLevels",
                       "## T\n#### S\n**Art. 1.** a\n### C\n**Art. 2:** b\n###### F\n",
                       "1=T\n1-1=S\n1-1-1=Art. 1\n1-2=C\n1-2-1=Art. 2\n1-2-2=F\n",
                       {{"1-2-2", "F"}}},
        ConventionCase{"Labels",
                       "**Preâmbulo**\n\nTexto.\n\n**Art. 5º-A.** a **b**\n\n**Parágrafo único.** c\n\n**Anexo**\n",
                       "1=Pre\xE2mbulo\n2=Art. 5\xBA-A\n3=Anexo\n",
                       {{"1", "Pre\xE2mbulo\r\nTexto."}, {"2", "Art. 5\xBA-A. a b\r\nPar\xE1grafo \xFAnico. c"}}},
        ConventionCase{"TextBeforeTheFirstArticle",
                       "Lei sem rótulo.\n\n## T\n\nDisposições desta parte.\n\n**Art. 1** a\n",
                       "1=Lei sem r\xF3tulo.\n2=T\n2-1=Disposi\xE7\xF5"
                       "es desta parte.\n2-2=Art. 1\n",
                       {{"1", "Lei sem r\xF3tulo."},
                        {"2",
                         "Disposi\xE7\xF5"
                         "es desta parte."}}},
        ConventionCase{"LongTextBeforeTheFirstArticle",
                       "## T\n" + std::string(30, 'a') + " " + std::string(60, 'b') + "\n",
                       "1=T\n1-1=" + std::string(30, 'a') + "\x85\n",
                       {}},
        ConventionCase{"EmptyHeadings",
                       "## Vazio\n##\n## *Só* **título** ##\n**Art. 1** a\n",
                       "1=Vazio\n2=(sem t\xEDtulo)\n3=S\xF3 t\xEDtulo\n3-1=Art. 1\n",
                       {{"1", "Vazio"}, {"2", "(sem t\xEDtulo)"}}},
        ConventionCase{"Escapes",
                       "## \\*T\\*\n**Art. 1** \\*a\\* \\\\ \\_b\\_ \\q \\*\\*c\\*\\*\n",
                       "1=*T*\n1-1=Art. 1\n",
                       {{"1", "Art. 1 *a* \\ _b_ \\q **c**"}}},
        ConventionCase{"UnpairedMarkupIsText",
                       "**Art. 1** 2 * 3 = 6, a_b_c, __d__, **aberto\n",
                       "1=Art. 1\n",
                       {{"1", "Art. 1 2 * 3 = 6, a_b_c, __d__, **aberto"}}},
        // "_" inside a word is text, and does not pair with the "_" of a real emphasis after it.
        ConventionCase{"UnderscoreInsideAWord",
                       "**Art. 1** nome_do campo e _grifo_\n",
                       "1=Art. 1\n",
                       {{"1", "Art. 1 nome_do campo e grifo"}}},
        ConventionCase{"OtherMarkupIsText",
                       "**Art. 1** [lei](http://x) `c` <b> &amp;\n\n- item\n\n> citado\n",
                       "1=Art. 1\n",
                       {{"1", "Art. 1 [lei](http://x) `c` <b> &amp;\r\n- item\r\n> citado"}}},
        ConventionCase{"SoftBreaks",
                       "**Art. 1** um\ndois  \n   três\n\n\n\nquatro\n",
                       "1=Art. 1\n",
                       {{"1", "Art. 1 um dois tr\xEAs\r\nquatro"}}},
        ConventionCase{"Brackets",
                       "**Art. 1** a [1-2] b\n\n[2] começo\n\n**Art. 2** [c\n",
                       "1=Art. 1\n2=Art. 2\n",
                       {{"1", "Art. 1 a [1-2] b\r\n[2] come\xE7o"}, {"2", "Art. 2 [c"}},
                       // A paragraph that begins with "[" is text to the search too, not a marker.
                       {{"come\xE7o", {"1"}}, {"[2]", {"1"}}, {"[c", {"2"}}}},
        ConventionCase{"ByteOrderMarkAndCrLf",
                       "\xEF\xBB\xBF# L\r\n## T\r\n**Art. 1** a\r\nb\r\n\r\nc\r\n",
                       "1=T\n1-1=Art. 1\n",
                       {{"1", "Art. 1 a b\r\nc"}}},
        ConventionCase{
            "LoneCarriageReturns", "## T\r**Art. 1** a\r\rb\r", "1=T\n1-1=Art. 1\n", {{"1", "Art. 1 a\r\nb"}}},
        ConventionCase{"TitlesReadBackUnchanged",
                       "## \"Citado\"\n## 'x'\n## a = b ; c\n",
                       "1=\"Citado\"\n2='x'\n3=a = b ; c\n",
                       {{"1", "\"Citado\""}}},
        ConventionCase{
            "HashesWithoutBlankAreText", "#Lei\n\n####### sete\n", "1=#Lei\n", {{"1", "#Lei\r\n####### sete"}}},
        // The first "# " heading names the code; a later one is structure above "##".
        ConventionCase{"ALaterNameHeading",
                       "# L\n## A\n**Art. 1** a\n# Anexo\n## B\nTexto.\n",
                       "1=A\n1-1=Art. 1\n2=Anexo\n2-1=B\n2-1-1=Texto.\n",
                       {{"2", "Texto."}}}),
    [](const testing::TestParamInfo<ConventionCase>& info) { return info.param.name; });

// The index keeps at most 2047 characters of a title; the one written is what is read back.
TEST_F(Monta, ALongTitleIsCutToWhatTheIndexKeeps) {
  // The 2047th character is the blank before "b", so what is read back is the 2046 letters alone.
  const std::string title = std::string(2046, 'a') + " b" + std::string(100, 'c');
  ASSERT_EQ(Publish("## " + title + "\n\n**Art. 1** x\n").error, "");
  const DataSet dataSet = Open();
  EXPECT_EQ(TopicTitle(dataSet, "1"), std::string(2046, 'a'));
  EXPECT_EQ(TopicTitle(dataSet, "1-1"), "Art. 1");
}

TEST_F(Monta, CharactersOutsideTheCodePageAreShownAndReported) {
  const PublishResult result = Publish("## T\n\n**Art. 1** \xCE\xB1 \xE2\x89\xA0 \xCE\xB1 \xF0\x9F\x93\x9C\n");
  ASSERT_EQ(result.error, "");
  ASSERT_EQ(result.warnings.size(), 3u);
  EXPECT_NE(result.warnings[0].find("fonte.md, linha 3: o caractere U+03B1 (2 vezes)"), std::string::npos)
      << result.warnings[0];
  EXPECT_NE(result.warnings[2].find("U+1F4DC"), std::string::npos);
  const DataSet dataSet = Open();
  const platform::RichText rich = Shown(dataSet, "1");
  // One text paragraph plus the empty one after its final break.
  ASSERT_EQ(rich.document().paragraphs.size(), 2u);
  std::u16string text;
  for (const platform::Run& run : rich.document().paragraphs[0].runs) text += run.text;
  EXPECT_EQ(text, u"Art. 1 \u03B1 \u2260 \u03B1 \U0001F4DC");
}

TEST_F(Monta, TheDataRulesHold) {
  ASSERT_EQ(Publish("# L\n\n## A\n\n**Art. 1** x\n\n" + std::string("## B\n\n**Art. 2** {y} \\\\ [z]\n\n") +
                    "### C\n\n**Art. 3** w\n")
                .error,
            "");
  const std::string folder = Folder();
  // Every LF in each of the four files must be preceded by CR; a bare LF anywhere fails the check.
  for (const char* extension : {".idx", ".hdr", ".dat", ".prc"}) {
    const std::string bytes = platform::ReadWholeFile(folder + "lei" + extension);
    for (std::size_t at = bytes.find('\n'); at != std::string::npos; at = bytes.find('\n', at + 1)) {
      EXPECT_TRUE(at > 0 && bytes[at - 1] == '\r') << extension;
    }
  }
  const DataSet dataSet = Open();
  // Markers in pre-order, each followed by a line break; "[" nowhere else; parents unmarked.
  std::vector<std::string> markers;
  // A marker runs from "[" to the next CRLF. Only the leaves 1-1, 2-1 and 2-2-1 carry one, while
  // the parents 1, 2 and 2-2 do not.
  for (std::size_t at = dataSet.dataText.find('['); at != std::string::npos; at = dataSet.dataText.find('[', at + 1)) {
    const std::size_t end = dataSet.dataText.find("\r\n", at);
    markers.push_back(dataSet.dataText.substr(at + 1, end - at - 1));
  }
  EXPECT_EQ(markers, (std::vector<std::string>{"1-1", "2-1", "2-2-1"}));
  // Braces and the backslash are escaped with a backslash, and "[" is written as the hex escape
  // \'5b, so body text never contains the marker character.
  EXPECT_NE(dataSet.dataText.find("\\{y\\} \\\\ \\'5bz]"), std::string::npos);
  const std::string& header = dataSet.headerText;
  // rfind with position 0 can only match at the start, so this is a starts-with test.
  EXPECT_EQ(header.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0", 0), 0u);
  EXPECT_NE(header.find("{\\fonttbl{\\f0"), std::string::npos);
  EXPECT_NE(header.find("{\\colortbl"), std::string::npos);
  EXPECT_NE(header.find("\\deflang1046"), std::string::npos);
  EXPECT_NE(header.find("\\uc1"), std::string::npos);
  // The error document selects font 0 of the header.
  EXPECT_EQ(Shown(dataSet, "9").Text(), "Erro no arquivo de dados");
}

TEST_F(Monta, TheCatalogueKeepsItsOrderWithoutGaps) {
  // Three entries with stub code files, plus a comment line and a second section that must survive
  // the rewrite.
  dir_.Write("dados/Codigos.ini",
             "; os c\xF3"
             "digos\r\n[codigos]\r\nnome1=Primeiro\r\narquivo1=um\r\nnome2=Segundo\r\narquivo2=LEI\r\n"
             "nome3=Terceiro\r\narquivo3=tres\r\n\r\n[outra]\r\nx=1\r\n");
  for (const char* base : {"um", "LEI", "tres"}) {
    for (const char* extension : {".idx", ".hdr", ".dat", ".prc"})
      dir_.Write(std::string("dados/") + base + extension, "x");
  }
  // The same base name (in any letter case) is replaced in place.
  ASSERT_EQ(Publish("# Nova\n## T\n", "lei").error, "");
  // A new one is appended after the last.
  const PublishResult added = Publish("# Quarta\n## T\n", "quarta", "Quarta lei \"oficial\"");
  ASSERT_EQ(added.error, "");
  EXPECT_EQ(added.catalogueNumber, 4);
  // Entry 2 keeps its number but takes the new name and the base in the case given. Entry 4 is
  // inserted after entry 3, before the blank line that ends the section. The quotes in the name
  // are written as they are.
  EXPECT_EQ(
      platform::ReadWholeFile(Folder() + "Codigos.ini"),
      "; os c\xF3"
      "digos\r\n[codigos]\r\nnome1=Primeiro\r\narquivo1=um\r\nnome2=Nova\r\narquivo2=lei\r\n"
      "nome3=Terceiro\r\narquivo3=tres\r\nnome4=Quarta lei \"oficial\"\r\narquivo4=quarta\r\n\r\n[outra]\r\nx=1\r\n");
  std::vector<std::string> names;
  for (const CodeEntry& code : LoadCatalogueFromFolder(Folder())) names.push_back(code.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"Primeiro", "Nova", "Terceiro", "Quarta lei \"oficial\""}));
}

TEST_F(Monta, TheCatalogueIsCreatedAndANameInQuotesReadsBack) {
  ASSERT_EQ(Publish("## T\n", "sem-nome").error, "");
  // The quotes given in the name are part of the display name and come back unchanged.
  ASSERT_EQ(Publish("## T\n", "citada", "\"Lei citada\"").error, "");
  std::vector<std::string> names;
  for (const CodeEntry& code : LoadCatalogueFromFolder(Folder())) names.push_back(code.displayName);
  // Without a "# " heading or a name, the base name is shown.
  EXPECT_EQ(names, (std::vector<std::string>{"sem-nome", "\"Lei citada\""}));
}

struct ErrorCase {
  const char* name;
  // Error messages are compared as UTF-8 bytes, unlike the Windows-1252 data text.
  std::string markdown;  // "@" for no source file at all
  std::string base;
  std::string message;  // part of the error
};

class MontaErrors : public Monta, public testing::WithParamInterface<ErrorCase> {};

// Every error leaves the data folder byte for byte as it was.
TEST_P(MontaErrors, NothingIsWritten) {
  // A first, valid publish gives the folder real files and a catalogue whose bytes the failing
  // publish must not touch.
  ASSERT_EQ(Publish("# Antiga\n## T\n**Art. 1** x\n", "lei").error, "");
  const auto before = Snapshot();
  PublishRequest request;
  // With "@" nothing is written, so the source path points to a file that does not exist.
  request.sourcePath =
      GetParam().markdown == "@" ? dir_.Path() + "falta.md" : dir_.Write("fonte.md", GetParam().markdown);
  request.folder = Folder();
  request.baseName = GetParam().base;
  const PublishResult result = PublishLaw(request);
  EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
  EXPECT_EQ(Snapshot(), before);
}

// In InvalidUtf8 the twelve characters of "**Art. 1** a" come first, so the bad byte is column 13.
// In InvalidUtf8AfterAccents, 17 characters taking 20 bytes come before 0xFF, giving column 18. In
// DataTooLarge, each of the 300000 "[" is written as the four-byte \'5b, for about 1.2 million
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, MontaErrors,
    testing::Values(
        ErrorCase{"MissingSource", "@", "lei", "falta.md: o arquivo n\xC3\xA3o existe"},
        ErrorCase{"InvalidUtf8", "# L\n## T\n**Art. 1** a\xC3(b\n", "lei",
                  "fonte.md, linha 3: texto que n\xC3\xA3o \xC3\xA9 UTF-8 v\xC3\xA1lido na coluna 13 (byte 0xC3)"},
        // The column counts characters, not bytes.
        ErrorCase{"InvalidUtf8AfterAccents", "## T\n\n**Art. 1\xC2\xBA** a\xC3\xA7\xC3\xA3o \xFF\n", "lei",
                  "fonte.md, linha 3: texto que n\xC3\xA3o \xC3\xA9 UTF-8 v\xC3\xA1lido na coluna 18 (byte 0xFF)"},
        ErrorCase{"Latin1Source", "## T\r\n\r\n**Art. 1** a\xE7\xE3o\r\n", "lei", "fonte.md, linha 3: "},
        ErrorCase{"ZeroCharacter", std::string("## T\n\nx\0y\n", 9), "lei", "fonte.md, linha 3: caractere nulo"},
        ErrorCase{"NoTopic", "# S\xC3\xB3 o nome\n\n   \n", "lei",
                  "fonte.md: o texto n\xC3\xA3o tem nenhum t\xC3\xB3pico"},
        ErrorCase{"DataTooLarge", "**Art. 1** " + std::string(300000, '['), "lei", "lei.dat: teria 1.200."},
        ErrorCase{"EmptyBase", "## T\n", "", "o nome-base est\xC3\xA1 vazio"},
        ErrorCase{"BaseWithSlash", "## T\n", "../lei", "separador"},
        ErrorCase{"BaseWithBackslash", "## T\n", "a\\b", "separador"},
        ErrorCase{"BaseDotDot", "## T\n", "..", "separador"},
        ErrorCase{"BaseTooLong", "## T\n", std::string(51, 'b'), "mais de 50"},
        ErrorCase{"BaseInQuotes", "## T\n", "\"lei\"", "aspas"}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST_F(Monta, AFullCatalogueTakesNoNewCodeButLetsOneBeReplaced) {
  // Thirty entries fill the catalogue, and none of their code files exist.
  std::string catalogue = "[codigos]\r\n";
  for (int n = 1; n <= 30; ++n)
    catalogue += "nome" + std::to_string(n) + "=C\r\narquivo" + std::to_string(n) + "=c" + std::to_string(n) + "\r\n";
  dir_.Write("dados/Codigos.ini", catalogue);
  const auto before = Snapshot();
  const PublishResult full = Publish("## T\n", "nova");
  EXPECT_NE(full.error.find("Codigos.ini: o cat\xC3\xA1logo j\xC3\xA1 tem 30 c\xC3\xB3"
                            "digos"),
            std::string::npos)
      << full.error;
  EXPECT_EQ(Snapshot(), before);
  // Replacing an existing base needs no free slot and keeps its number 30.
  const PublishResult replaced = Publish("## T\n", "c30");
  EXPECT_EQ(replaced.error, "");
  EXPECT_EQ(replaced.catalogueNumber, 30);
}

// A data text of exactly 1,000,001 bytes is the most the reader reads: monta writes it and
// verifica finds nothing to say of its size.
TEST_F(Monta, ADataTextOfExactlyTheLimitIsWrittenAndPassesTheCheck) {
  // Publishes one article of the given number of letters and returns the .dat size. The 1 << 21
  // read limit is above the reader's limit, so the whole file is measured.
  const auto dataSize = [this](std::size_t letters) {
    const PublishResult result = Publish("**Art. 1** " + std::string(letters, 'x') + "\n");
    EXPECT_EQ(result.error, "");
    return platform::ReadWholeFile(CodeFilePathInFolder(Folder(), "lei", ".dat"), 1 << 21).size();
  };
  // The bytes around the letters are taken as fixed, so the letter count needed for an exact size
  // is the limit minus this overhead.
  const std::size_t overhead = dataSize(1000) - 1000;
  ASSERT_EQ(dataSize(platform::kMaxWholeFileBytes - overhead), platform::kMaxWholeFileBytes);
  for (const Finding& finding : VerifyCode(Folder(), "lei")) {
    EXPECT_EQ(finding.text.find("1.000.001"), std::string::npos) << finding.text;
  }
  // One letter more makes the file one byte over the limit, and the publish is refused.
  EXPECT_NE(Publish("**Art. 1** " + std::string(platform::kMaxWholeFileBytes - overhead + 1, 'x') + "\n")
                .error.find("lei.dat: teria 1.000.002 bytes"),
            std::string::npos);
}

TEST_F(Monta, AFolderThatCannotBeWrittenIsReported) {
  // A regular file stands where the folder should be, both as the folder itself and as the parent
  // of a folder below it.
  dir_.Write("arquivo", "x");
  PublishRequest request;
  request.sourcePath = dir_.Write("fonte.md", "## T\n");
  request.baseName = "lei";
  request.folder = dir_.Path() + "arquivo";
  EXPECT_NE(PublishLaw(request).error.find("n\xC3\xA3o \xC3\xA9 uma pasta"), std::string::npos);
  request.folder = dir_.Path() + "arquivo/dentro";
  EXPECT_NE(PublishLaw(request).error.find("a pasta n\xC3\xA3o pode ser criada"), std::string::npos);
  // Neither failed publish may have replaced or altered the file.
  EXPECT_EQ(dir_.Read("arquivo"), "x");
}

TEST_F(Monta, ADeepFolderIsCreated) {
  PublishRequest request;
  request.sourcePath = dir_.Write("fonte.md", "## T\n");
  request.baseName = "lei";
  // No slash at the end here, and two levels of missing parents above the folder.
  request.folder = dir_.Path() + "a/b/dados";
  ASSERT_EQ(PublishLaw(request).error, "");
  EXPECT_EQ(LoadCatalogueFromFolder(dir_.Path() + "a/b/dados/").size(), 1u);
}

// ---- One character, two writers: the rich-text engine's and the data text's.

// What a writer makes of `codePoint` standing between an "X" and a "Y": no escape holds either.
std::string Between(std::string_view rtf) {
  // The Y is searched only after the first X, so a Y inside the escape itself cannot be mistaken
  // for the end. Either letter missing gives a text that matches no escape.
  const std::size_t x = rtf.find('X');
  const std::size_t y = rtf.find('Y', x);
  return x == std::string_view::npos || y == std::string_view::npos ? "(sem X ou Y)"
                                                                    : std::string(rtf.substr(x + 1, y - x - 1));
}

// Above the BMP the code point becomes a surrogate pair. For example, 0x1F600 minus 0x10000 is
// 0xF600; its top ten bits 0x3D give 0xD83D and its low ten bits 0x200 give 0xDE00.
std::u16string Units(char32_t codePoint) {
  if (codePoint <= 0xFFFF) return std::u16string(1, static_cast<char16_t>(codePoint));
  return {static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
          static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF))};
}

std::u16string ParagraphText(const platform::Document& document) {
  std::u16string text;
  // at(0) throws if the document read back has no paragraph.
  for (const platform::Run& run : document.paragraphs.at(0).runs) text += run.text;
  return text;
}

// The escape of both writers, and what the reader gives back of each.
void ExpectOneEscape(char32_t codePoint) {
  // A default Document must already hold a first paragraph, because at(0) is used without adding
  // one.
  platform::Document document;
  document.paragraphs.at(0).runs.push_back({u"X" + Units(codePoint) + u"Y", {}});
  const std::string engine = platform::WriteRtf(document);

  // The topic is built directly, without Markdown, so the character reaches the data writer
  // untouched by the parser.
  LawCode law;
  LawTopic& topic = law.topics.emplace_back();
  topic.key = "1";
  topic.title = "t";
  std::string utf8 = "X";
  platform::AppendUtf8(utf8, codePoint);
  topic.paragraphs.push_back(LawParagraph{0, {LawRun{utf8 + "Y"}}, 1});
  std::vector<MissingCharacter> missing;
  // Collects the characters the code page cannot hold, and is checked against CodePointTo1252
  // below.
  const CodeFiles files = BuildCodeFiles(law, missing);
  const std::string data = ExtractTopic(files.data, files.header, "1");

  const std::string escape = Between(engine);
  ASSERT_EQ(Between(data), escape) << "U+" << std::hex << static_cast<unsigned>(codePoint);
  // An escape may contain only 7-bit bytes, so the files stay readable whatever code page opens
  // them.
  for (const char c : escape) ASSERT_LT(static_cast<unsigned char>(c), 0x80u) << escape;
  // The document keeps every character but the control characters other than the tab and
  // the line break, which the reader drops whatever their form.
  const bool kept = codePoint >= 0x20 || codePoint == '\t' || codePoint == '\v';
  const std::u16string back = kept ? u"X" + Units(codePoint) + u"Y" : u"XY";
  ASSERT_EQ(ParagraphText(platform::ReadRtf(engine)), back) << escape;
  ASSERT_EQ(ParagraphText(platform::ReadRtf(data)), back) << escape;
  // A character is reported as missing exactly when Windows-1252 has no byte for it.
  ASSERT_EQ(missing.empty(), platform::CodePointTo1252(codePoint).has_value()) << escape;
}

TEST(RtfCharacters, BothWritersEscapeEveryCharacterAlikeAndReadBack) {
  // Every BMP code point except the surrogate range, which is not a character on its own.
  for (char32_t c = 0; c <= 0xFFFF; ++c) {
    if (c < 0xD800 || c > 0xDFFF) ExpectOneEscape(c);
  }
  // The code points behind each byte of the code page's upper half, which the data writer can emit
  // as a single hex escape.
  for (int byte = 0x80; byte <= 0xFF; ++byte)
    ExpectOneEscape(platform::CodePointFrom1252(static_cast<unsigned char>(byte)));
  // Astral code points in steps of 0x3FF; the last step lands on 0x10FFFF.
  for (char32_t c = 0x10000; c <= 0x10FFFF; c += 0x3FF) ExpectOneEscape(c);
  ExpectOneEscape(0x1F600);
  ExpectOneEscape(0x10FFFF);
}

TEST(RtfCharacters, TheFormsChosenWhereTheWritersDiffered) {
  const std::pair<char32_t, std::string> forms[] = {
      {'[', "\\'5b"},
      {0x01, "\\'01"},
      {0x1F, "\\'1f"},
      {'\r', "\\'0d"},
      {'\v', "\\line "},
      {0x7F, "\\'7f"},
      {'\t', "\\tab "},
      {'\\', "\\\\"},
      {0xE7, "\\'e7"},
      {0x20AC, "\\'80"},
      {0x394, "\\u916?"},
      {0xFFFF, "\\u-1?"},
      {0x1F600, "\\u-10179?\\u-8704?"},
      {']', "]"},
  };
  for (const auto& [codePoint, form] : forms) {
    std::string out;
    platform::AppendRtfChar(out, codePoint);
    EXPECT_EQ(out, form) << static_cast<unsigned>(codePoint);
  }
}

}  // namespace
}  // namespace qv::datasets
