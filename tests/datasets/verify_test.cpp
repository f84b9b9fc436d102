/*
 * Tests the data-folder checker by building a small clean code "c" in a temporary folder and
 * comparing VerifyFolder and VerifyCode findings with expected ones. Each test writes the five
 * files (catalogue, index, header, data text and search text) and replaces some of them with
 * faulty versions. The parameterized VerifyFault suites each expect one finding that matches a
 * given file, place, kind and words. OddIndexText checks that the checker and the dataset reader
 * read odd INI texts the same way. The last test compares display findings with ExtractTopic over
 * random data texts.
 */
#include "verify.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "dataset.h"
#include "system.h"
#include "temp_dir.h"
#include "topic_text.h"

namespace qv::datasets {
namespace {

using Files = std::map<std::string, std::string>;

// One catalogue entry: nome1/arquivo1 names code "C" with base file "c". It is three CRLF lines,
// so a line appended by a Catalogue case is "linha 4".
const std::string kCatalogue = "[codigos]\r\nnome1=C\r\narquivo1=c\r\n";
// Topics 1, 1-1, 1-2 and 2 on five lines, so an appended index line is "linha 6". Topic 1 has
// children, so the leaves that need data markers are 1-1, 1-2 and 2.
const std::string kIndex = "[indice]\r\n1=Um\r\n1-1=Um um\r\n1-2=Um dois\r\n2=Dois\r\n";
// Opens the document group and defines font 0, but leaves the document group open. The
// ClosedDocument case shows that closing it here is a fault, and ExtractTopic's result ends with
// the "}" that closes it. The text is 35 bytes, a number the TooLarge and LongDocument
// expectations build on.
const std::string kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\r\n";
const std::string kData = "[1-1\r\n{\\b a}\\par\r\n[1-2\r\nb\\par\r\n[2\r\nc\\par\r\n";
const std::string kSearch = "[1-1\r\na\r\n[1-2\r\nb\r\n\r\n[2\r\nc\r\n";

// A data folder holding one clean code "c", with some of its files replaced.
std::string WriteFolder(const test::TempDir& dir, const Files& changes) {
  // Changes override the clean files by name, through map assignment. A file not named in the
  // changes keeps its clean content, so each case differs from a clean folder only in what it
  // lists.
  Files files{{"Codigos.ini", kCatalogue}, {"c.idx", kIndex}, {"c.hdr", kHeader}, {"c.dat", kData}, {"c.prc", kSearch}};
  for (const auto& [name, content] : changes) files[name] = content;
  // Files go under "dados/". The returned path ends in "/", which the checker and reader are given
  // directly. Calling this again on the same TempDir overwrites the same files.
  for (const auto& [name, content] : files) dir.Write("dados/" + name, content);
  return dir.Path() + "dados/";
}

// Flattens findings to "file | place | text" lines, with "aviso: " before warnings. No findings
// gives "", and an empty place gives "file |  | text", as AMissingCatalogue expects.
std::string Describe(const std::vector<Finding>& findings) {
  std::string all;
  for (const Finding& f : findings) {
    all += f.file + " | " + f.place + " | " + (f.kind == Finding::Kind::kWarning ? "aviso: " : "") + f.text + "\n";
  }
  return all;
}

// Checks the whole folder, the single code, and the fixture data folder built into the tests. A
// finding in any of them fails the test.
TEST(Verify, CleanFoldersHaveNoFinding) {
  const test::TempDir dir;
  const std::string folder = WriteFolder(dir, {});
  EXPECT_EQ(Describe(VerifyFolder(folder)), "");
  EXPECT_EQ(Describe(VerifyCode(folder, "c")), "");
  EXPECT_EQ(Describe(VerifyFolder(QV_FIXTURES_DIR "/dados/")), "");
}

// One expected finding. words only has to appear somewhere in the finding's text. kind defaults to
// a problem, so only warning cases set it. name becomes the test name through each instantiation's
// lambda.
struct Case {
  const char* name;
  Files changes;
  std::string file;
  std::string place;
  std::string words;  // stand in the finding's text
  Finding::Kind kind = Finding::Kind::kProblem;
};

class VerifyFault : public testing::TestWithParam<Case> {};

// Passes when any finding matches all four fields, so a fault may produce other findings too. On
// failure it prints every finding the checker returned.
TEST_P(VerifyFault, IsNamedWithItsFileAndPlace) {
  const Case& c = GetParam();
  const test::TempDir dir;
  const std::vector<Finding> findings = VerifyFolder(WriteFolder(dir, c.changes));
  bool named = false;
  for (const Finding& f : findings) {
    named = named ||
            (f.file == c.file && f.place == c.place && f.kind == c.kind && f.text.find(c.words) != std::string::npos);
  }
  EXPECT_TRUE(named) << "expected " << c.file << " | " << c.place << " | " << c.words << "\nfound:\n"
                     << Describe(findings);
}

// Odd index texts, read by the reader and judged by the check through the one INI reading. The
// check is shown each text after a zero byte: the topics it says are lost must be those the
// reader reads of the same text without its zero bytes.
struct OddIndex {
  const char* name;
  // The whole index file, including its own section header line. It may hold zero bytes, so cases
  // with zeros build it with an explicit length.
  std::string text;
  std::set<std::string> read;  // the topics the reader reads of it
};

class OddIndexText : public testing::TestWithParam<OddIndex> {};

// Collects the topic keys listed after "tópicos que ficam de fora: " in zero-byte findings on
// c.idx. For example "…fora: 4, 4-1" gives {4, 4-1}. A zero-byte finding without that list adds
// nothing, so the result stays empty.
std::set<std::string> TopicsLostPastTheZero(const std::vector<Finding>& findings) {
  static const std::string kLost = "tópicos que ficam de fora: ";
  std::set<std::string> lost;
  for (const Finding& f : findings) {
    const std::size_t at = f.text.find(kLost);
    if (f.file != "c.idx" || !f.text.starts_with("byte zero") || at == std::string::npos) continue;
    std::string list = f.text.substr(at + kLost.size());
    // Each pass takes the text before ", " and erases it along with the separator. The piece after
    // the last separator is added after the loop.
    for (std::size_t comma; (comma = list.find(", ")) != std::string::npos; list.erase(0, comma + 2)) {
      lost.insert(list.substr(0, comma));
    }
    lost.insert(list);
  }
  return lost;
}

// The reader sees the text with its zero bytes removed, and records which of the probed keys get a
// non-empty title. The checker sees the same text after a line holding only a zero byte, so
// everything in it lies past the zero. The topics the checker reports lost must then equal the set
// the reader read.
TEST_P(OddIndexText, TheCheckAndTheReaderReadItAlike) {
  const OddIndex& c = GetParam();
  std::string withoutZeros = c.text;
  std::erase(withoutZeros, '\0');
  const test::TempDir readerDir;
  const DataSet dataSet = OpenDataSetFromFolder(WriteFolder(readerDir, {{"c.idx", withoutZeros}}), "c");
  std::set<std::string> read;
  // Only these five keys are probed, so a case's expected set can only name keys from this list.
  for (const char* key : {"1", "2", "3", "4", "1-1"}) {
    if (!TopicTitle(dataSet, key).empty()) read.insert(key);
  }
  EXPECT_EQ(read, c.read);

  const test::TempDir checkDir;
  // The explicit length 3 keeps the leading zero byte; a plain literal would stop at it.
  const std::string folder = WriteFolder(checkDir, {{"c.idx", std::string("\0\r\n", 3) + c.text}});
  EXPECT_EQ(TopicsLostPastTheZero(VerifyCode(folder, "c")), read);
}

// The expected sets record the reader's rules. A lone CR ends no line, and the section name runs
// to the last "]". Blanks and letter case around the section name are tolerated. Lines starting
// with ";" are skipped. Surrounding quotes are stripped, so 1="" has an empty title. A key without
// "=" is not read, and the first of two equal keys wins. Keys before the section or in another
// section do not count.
INSTANTIATE_TEST_SUITE_P(
    Lines, OddIndexText,
    testing::Values(OddIndex{"LoneCrEndsNoLine", "[indice]\r1=Um\r2=Dois\n3=Tres\n", {"3"}},
                    OddIndex{"CrLf", "[indice]\r\n1=Um\r\n2=Dois\r\n", {"1", "2"}},
                    OddIndex{"SectionNameUpToTheLastBracket", "[indice]x]\r\n1=Um\r\n[indice]\r\n2=Dois\r\n", {"2"}},
                    OddIndex{"Blanks",
                             "  [ Indice ]  \r\n \t1 = Um \r\n\r\n \t \r\n2\t=\tDois\r\n\f3\v=\vTres\r\n",
                             {"1", "2", "3"}},
                    OddIndex{"Comments", "[indice]\r\n;1=Um\r\n  ;2=Dois\r\n3=Tres ; nota\r\n", {"3"}},
                    OddIndex{"Quotes", "[indice]\r\n1=\"\"\r\n2='Dois'\r\n3=\"\r\n4=' '\r\n", {"2", "3", "4"}},
                    OddIndex{"KeyWithoutEquals", "[indice]\r\n1\r\n2=Dois\r\n1-1\r\n", {"2"}},
                    OddIndex{"OverLongValue", "[indice]\r\n1=" + std::string(3000, 'x') + "\r\n2=\r\n", {"1"}},
                    OddIndex{"FirstKeyWins", "[indice]\r\n1=\r\n1=Um\r\n2=Dois\r\n2=Outro\r\n", {"2"}},
                    OddIndex{"ZeroBytes", std::string("[indice]\r\n1=U\0m\r\n2=\0\r\n3=Tres\0\r\n", 31), {"1", "3"}},
                    OddIndex{"KeysBeforeAnySection", "1=Um\r\n[outra]\r\n2=Dois\r\n[INDICE]\r\n3=Tres\r\n", {"3"}}),
    [](const testing::TestParamInfo<OddIndex>& info) { return info.param.name; });

// Builds a key of the given number of components under topic 2, for example Deep(3) is "2-1-1".
// The index has no 2-1, so every such key lacks its parent.
std::string Deep(int components) {
  std::string key = "2";
  for (int i = 1; i < components; ++i) key += "-1";
  return key;
}

// With the data around it, this pushes c.dat past the 1,000,001-byte limit, so the "[2" marker
// after it falls beyond what the reader sees.
const std::string kBigBody(1'000'100, 'x');

// Entries are numbered from the nome/arquivo suffix. BaseTwice shows that "C" clashes with entry
// 1's "c", so bases are compared without regard to case. LongBase uses 51 characters, one over the
// limit of 50.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, VerifyFault,
    testing::Values(Case{"EntryAfterAGap",
                         {{"Codigos.ini", kCatalogue + "nome3=Tarde\r\narquivo3=c\r\n"}},
                         "Codigos.ini",
                         "entrada 3",
                         "vem depois da lacuna na entrada 2: nunca é lida"},
                    Case{"EntryPastTheThirtieth",
                         {{"Codigos.ini", kCatalogue + "nome31=X\r\n"}},
                         "Codigos.ini",
                         "linha 4",
                         "«nome31» passa da 30ª entrada"},
                    Case{"LeadingZero",
                         {{"Codigos.ini", kCatalogue + "nome09=X\r\n"}},
                         "Codigos.ini",
                         "linha 4",
                         "a chave «nome09» nunca é lida"},
                    Case{"BlankInside",
                         {{"Codigos.ini", kCatalogue + "nome 2=X\r\n"}},
                         "Codigos.ini",
                         "linha 4",
                         "a chave «nome 2» nunca é lida"},
                    Case{"MissingFile",
                         {{"Codigos.ini", kCatalogue + "nome2=F\r\narquivo2=falta\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "o arquivo falta.dat não existe: o código não aparece"},
                    Case{"UnsafeBase",
                         {{"Codigos.ini", kCatalogue + "nome2=F\r\narquivo2=../c\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "«../c» aponta para fora da pasta de dados"},
                    Case{"BaseTwice",
                         {{"Codigos.ini", kCatalogue + "nome2=F\r\narquivo2=C\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "«C» já está na entrada 1"},
                    Case{"NameWithoutBase",
                         {{"Codigos.ini", kCatalogue + "nome2=F\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "nome2 sem arquivo2"},
                    Case{"BaseWithoutName",
                         {{"Codigos.ini", kCatalogue + "arquivo2=c\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "arquivo2 sem nome2: o catálogo acaba aqui"},
                    Case{"NoSection",
                         {{"Codigos.ini", "[outros]\r\nnome1=C\r\narquivo1=c\r\n"}},
                         "Codigos.ini",
                         "",
                         "não há seção [codigos]"},
                    Case{"ZeroByte",
                         {{"Codigos.ini", kCatalogue + std::string("\0", 1) + "nome2=F\r\narquivo2=c\r\n"}},
                         "Codigos.ini",
                         "linha 4",
                         "byte zero: o leitor não lê nada do catálogo depois dele"},
                    Case{"LongBase",
                         {{"Codigos.ini", kCatalogue + "nome2=F\r\narquivo2=" + std::string(51, 'b') + "\r\n"}},
                         "Codigos.ini",
                         "entrada 2",
                         "tem 51 caracteres, mais que 50"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// TooDeep uses 32 components, one over the limit of 31. At 31 components the key is allowed but
// lacks its parent. In ZeroByteLosesTopics, 45 is the byte length of the zero-containing tail.
// After the zero, "1" repeats an existing key, "x" is no topic key, "5" has an empty title and "6"
// lies in another section. That is why only 4 and 4-1 are named as lost.
INSTANTIATE_TEST_SUITE_P(
    Index, VerifyFault,
    testing::Values(
        Case{"NoSection", {{"c.idx", "[indices]\r\n1=Um\r\n"}}, "c.idx", "", "não há seção [indice]"},
        Case{"LeadingZero", {{"c.idx", kIndex + "02=Dois\r\n"}}, "c.idx", "linha 6", "a chave «02» nunca é lida"},
        Case{"BlankInside", {{"c.idx", kIndex + "1 -3=Tres\r\n"}}, "c.idx", "linha 6", "a chave «1 -3» nunca é lida"},
        Case{"Repeated", {{"c.idx", kIndex + "1-1=De novo\r\n"}}, "c.idx", "linha 6", "«1-1» é repetida"},
        Case{"MissingAncestor", {{"c.idx", kIndex + "3-1=Sem pai\r\n"}}, "c.idx", "tópico 3-1", "falta o tópico pai 3"},
        Case{"AncestorOutOfReach",
             {{"c.idx", kIndex + "4=Quatro\r\n4-1=Neto\r\n"}},
             "c.idx",
             "tópico 4-1",
             "o tópico pai 4 também não é alcançado"},
        Case{"GapAmongSiblings",
             {{"c.idx", kIndex + "1-4=Quarto\r\n"}},
             "c.idx",
             "tópico 1-4",
             "falta o tópico 1-3, que vem antes dele"},
        Case{"GapAtTheTop", {{"c.idx", kIndex + "5=Cinco\r\n"}}, "c.idx", "tópico 5", "falta o tópico 3"},
        Case{"TooDeep",
             {{"c.idx", kIndex + Deep(32) + "=Fundo\r\n"}},
             "c.idx",
             "tópico " + Deep(32),
             "tem 32 componentes, mais que 31"},
        // At the deepest level the lists show, a key out of reach lacks its parent; it is not too deep.
        Case{"UnreachableAtTheDeepestLevel",
             {{"c.idx", kIndex + Deep(31) + "=Fundo\r\n"}},
             "c.idx",
             "tópico " + Deep(31),
             "falta o tópico pai " + Deep(30) + ": as listas de tópicos não chegam a ele"},
        Case{"EmptyTitle", {{"c.idx", kIndex + "3=\r\n"}}, "c.idx", "tópico 3", "título vazio"},
        Case{"LongTitle",
             {{"c.idx", kIndex + "1-3=" + std::string(2100, 't') + "\r\n"}},
             "c.idx",
             "tópico 1-3",
             "título de 2.100 caracteres: o leitor lê só os primeiros 2.047"},
        Case{"ZeroByte", {{"c.idx", kIndex + std::string("3=Tr\0s\r\n", 8)}}, "c.idx", "linha 6", "byte zero"},
        Case{"ZeroByteLosesTopics",
             {{"c.idx", kIndex + std::string("3=Tr\0s\r\n1=Outro\r\n4=Quatro\r\n4-1=Sub\r\nx=y\r\n5=\r\n", 45) +
                            "[outra]\r\n6=Seis\r\n"}},
             "c.idx",
             "linha 6",
             "byte zero: o leitor não lê nada do índice depois dele; tópicos que ficam de fora: 4, 4-1"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// TooLarge: 35 header bytes plus 1,000,001 spaces give the reported 1,000,036. ZeroByte: the zero
// follows the 6 bytes of "{\rtf1". NoFontZero: "\f01" does not count as font 0. TwoGroupsOpen: the
// header's open document group plus "{" makes 2.
INSTANTIATE_TEST_SUITE_P(
    Header, VerifyFault,
    testing::Values(
        Case{"NotRtf", {{"c.hdr", "{\\ansi{\\fonttbl{\\f0 Arial;}}"}}, "c.hdr", "", "não começa um documento RTF"},
        Case{"NoFontZero",
             {{"c.hdr", "{\\rtf1{\\fonttbl{\\f1 Arial;}{\\f01 Courier;}}\\f0"}},
             "c.hdr",
             "",
             "a tabela de fontes não define a fonte 0"},
        Case{"NoFontTable", {{"c.hdr", "{\\rtf1\\f0"}}, "c.hdr", "", "não tem tabela de fontes"},
        Case{"ClosedDocument", {{"c.hdr", kHeader + "}"}}, "c.hdr", "", "fecha o grupo do documento"},
        Case{"ClosesAGroupNeverOpened",
             {{"c.hdr", "{\\rtf1{\\fonttbl{\\f0 A;}}}}{{"}},
             "c.hdr",
             "",
             "fecha com «}» um grupo que não abriu"},
        Case{"TwoGroupsOpen", {{"c.hdr", kHeader + "{\\pard"}}, "c.hdr", "", "deixa 2 grupos abertos"},
        Case{"ZeroByte",
             {{"c.hdr", std::string("{\\rtf1\0{\\fonttbl{\\f0 A;}}", 24)}},
             "c.hdr",
             "linha 1",
             "byte zero depois de 6 bytes"},
        Case{"TooLarge",
             {{"c.hdr", kHeader + std::string(1'000'001, ' ')}},
             "c.hdr",
             "",
             "tem 1.000.036 bytes, mais que 1.000.001"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Data, VerifyFault,
    testing::Values(
        Case{"ZeroByte",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\nb" + std::string("\0", 1) + "\r\n[2\r\nc\r\n"}},
             "c.dat",
             "linha 4",
             "byte zero depois de 16 bytes: o leitor não vê nada depois dele; marcadores que ficam de fora: 2"},
        Case{"ZeroByteLosesATopic",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\nb" + std::string("\0", 1) + "\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 2",
             "não tem marcador «[2» (está depois do byte zero): o leitor mostra o documento de erro"},
        Case{"TooLarge",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\n" + kBigBody + "[2\r\nc\r\n"}},
             "c.dat",
             "",
             "mais que 1.000.001: o leitor não vê o que passa do limite (linha 4); marcadores que ficam de fora: 2"},
        Case{"TooLargeLosesATopic",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\n" + kBigBody + "[2\r\nc\r\n"}},
             "c.dat",
             "tópico 2",
             "(está depois do limite de 1.000.001 bytes)"},
        Case{"LongDocument",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\n" + std::string(100'000, 'x') + "[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-2",
             "o documento do tópico teria 100.038 caracteres, mais que 100.000"},
        Case{"OrphanBeforeItsTopic",
             {{"c.dat", "[1-1\r\na\r\n[1-20\r\nz\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-2",
             "o primeiro «[1-2» do texto de dados está em «[1-20» (linha 3)"},
        Case{"MarkerNotInIndex",
             {{"c.dat", "[1-1\r\na\r\n[1-20\r\nz\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "linha 3",
             "marcador [1-20 de uma chave que o índice não tem"},
        Case{"ChildMarkerOfALeaf",
             {{"c.dat", kData + "[2-1\r\nfilho\r\n"}},
             "c.dat",
             "tópico 2",
             "o índice não tem o tópico 2-1, mas o texto de dados tem «[2-1»"},
        Case{"DashAfterTheKey",
             {{"c.dat", "[1-1\r\na\r\n[1-2-7\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-2",
             "o primeiro «[1-2» do texto de dados está em «[1-2-7»"},
        Case{"NoMarkerShowsTheParentsText",
             {{"c.dat", "[1-1\r\na\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-2",
             "não tem marcador «[1-2»: o leitor mostra em seu lugar o texto que segue o primeiro «[1», em «[1-1»"},
        Case{"ErrorDocument",
             {{"c.dat", "[1-1\r\na\r\n[1-2\r\nb\r\n"}},
             "c.dat",
             "tópico 2",
             "não tem marcador «[2»: o leitor mostra o documento de erro"},
        Case{"BracketInABody",
             {{"c.dat", "[1-1\r\na [nota]\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "linha 2",
             "um «[» que não abre marcador de tópico (em «[nota]\\r\\n[1-2»): o texto do tópico anterior acaba aqui"},
        Case{"UnclosedGroup",
             {{"c.dat", "[1-1\r\n{\\b a\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-1",
             "o texto deixa 1 grupos «{» sem fechar"},
        Case{"ExtraClose",
             {{"c.dat", "[1-1\r\na}{\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-1",
             "o texto fecha com «}» um grupo que não abriu"},
        Case{"EscapedBracesBalance",
             {{"c.dat", "[1-1\r\na\\}\\{\\\\{x}\r\n[1-2\r\nb}\r\n[2\r\nc\r\n"}},
             "c.dat",
             "tópico 1-2",
             "fecha com «}»"},
        Case{"RepeatedMarker",
             {{"c.dat", kData + "[2\r\nsegundo\r\n"}},
             "c.dat",
             "linha 7",
             "o marcador [2 se repete (o primeiro está na linha 5): o texto deste nunca é mostrado"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Search, VerifyFault,
    testing::Values(
        Case{"TextBeforeTheFirstMarker",
             {{"c.prc", "\r\nsolto\r\n" + kSearch}},
             "c.prc",
             "linha 2",
             "texto antes do primeiro marcador"},
        Case{"ClosingBracket",
             {{"c.prc", "[1-1\r\na\r\n[1-2]\r\nb\r\n[2\r\nc\r\n"}},
             "c.prc",
             "linha 3",
             "o marcador «[1-2]» tem colchete de fecho, que fica na chave: o que a busca achar sob ele vai para o "
             "tópico 1"},
        Case{"TrailingBlanks",
             {{"c.prc", "[1-1\r\na\r\n[1-2 \r\nb\r\n[2\r\nc\r\n"}},
             "c.prc",
             "linha 3",
             "o marcador «[1-2 » tem brancos no fim"},
        Case{"UnknownKey",
             {{"c.prc", kSearch + "[7-1\r\nz\r\n"}},
             "c.prc",
             "linha 8",
             "o marcador «[7-1» tem uma chave que o índice não tem: o que a busca achar sob ele se perde"},
        Case{"NoKey", {{"c.prc", kSearch + "[\r\nz\r\n"}}, "c.prc", "linha 8", "o marcador «[» não tem chave"},
        Case{"UnreachableTopic",
             {{"c.idx", kIndex + "4-1=Neto\r\n"}, {"c.prc", kSearch + "[4-1-2\r\nz\r\n"}},
             "c.prc",
             "linha 8",
             "vai para o tópico 4-1, que as listas não alcançam"},
        Case{"NoSearchableText",
             {{"c.prc", "[1-1\r\na\r\n[1-2\r\nb\r\n[2\r\n\r\n"}},
             "c.prc",
             "tópico 2",
             "não tem texto de busca",
             Finding::Kind::kWarning},
        Case{"ZeroByte",
             {{"c.prc", "[1-1\r\na" + std::string("\0", 1) + "\r\n[1-2\r\nb\r\n[2\r\nc\r\n"}},
             "c.prc",
             "linha 2",
             "byte zero: a busca não procura nada depois dele; marcadores que ficam de fora: 1-2, 2"}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Topic 2-5 is not in the index, but its ancestor 2 is reachable, so its search text goes to 2 and
// nothing is reported.
TEST(Verify, AnAncestorThatTheIndexHoldsTakesTheSearchTextOfAMissingTopic) {
  const test::TempDir dir;
  const std::string folder = WriteFolder(dir, {{"c.prc", kSearch + "[2-5\r\nmais\r\n"}});
  EXPECT_EQ(Describe(VerifyFolder(folder)), "");
}

// Each of the 1,000 "[x" is a stray bracket. Only kMaxFindingsPerCheck of them are listed, and one
// more finding counts the rest. With the 950 counted this way, the cap works out to 50.
TEST(Verify, ManyFaultsOfOneKindAreCountedNotAllListed) {
  const test::TempDir dir;
  std::string data = "[1-1\r\n";
  for (int i = 0; i < 1000; ++i) data += "[x";
  data += "\r\n[1-2\r\nb\r\n[2\r\nc\r\n";
  const std::vector<Finding> findings = VerifyFolder(WriteFolder(dir, {{"c.dat", data}}));
  int listed = 0;
  bool counted = false;
  for (const Finding& f : findings) {
    listed += f.text.starts_with("um «[» que não abre") ? 1 : 0;
    counted = counted || f.text == "e mais 950 casos como os anteriores, não listados";
  }
  EXPECT_EQ(listed, kMaxFindingsPerCheck);
  EXPECT_TRUE(counted) << Describe(findings);
}

// Code "d" has its .dat as a folder, so the catalogue reports it as not a regular file. The
// permission half runs only where kPermissionChecks holds. An unreadable c.hdr is then reported
// both in catalogue entry 1 and on the file itself, with an empty place.
TEST(Verify, FilesThatAreNotRegularOrCannotBeRead) {
  const test::TempDir dir;
  const std::string folder = WriteFolder(dir, {{"Codigos.ini", kCatalogue + "nome2=D\r\narquivo2=d\r\n"}});
  for (const char* extension : {".idx", ".hdr", ".prc"}) dir.Write(std::string("dados/d") + extension, "x");
  dir.Write("dados/d.dat/x", "uma pasta com o nome do arquivo");
  std::string text = Describe(VerifyFolder(folder));
  EXPECT_NE(text.find("Codigos.ini | entrada 2 | o arquivo d.dat não é um arquivo comum: o código não aparece"),
            std::string::npos)
      << text;
  QV_SKIP_WITHOUT(kPermissionChecks);
  ASSERT_TRUE(test::SetPermissions(folder + "c.hdr", 0));
  text = Describe(VerifyFolder(folder));
  EXPECT_NE(text.find("Codigos.ini | entrada 1 | o arquivo c.hdr não pode ser lido"), std::string::npos) << text;
  EXPECT_NE(text.find("c.hdr |  | o arquivo não pode ser lido"), std::string::npos) << text;
}

// With no catalogue, exactly one finding is expected, and the lone index is not checked.
TEST(Verify, AMissingCatalogue) {
  const test::TempDir dir;
  dir.Write("dados/c.idx", kIndex);
  EXPECT_EQ(Describe(VerifyFolder(dir.Path() + "dados/")),
            "Codigos.ini |  | o arquivo não existe: o leitor não acha código algum\n");
}

// The display findings must name exactly the topics that ExtractTopic gets wrong: over data
// texts made of the index's markers, near misses and orphans in random order, each topic without
// children should show the text after its own marker, and a finding must say so when it does not.
TEST(Verify, DisplayFindingsNameExactlyTheTopicsThatTheReaderShowsWrong) {
  // Topic 12 is out of reach because 5 through 11 are missing. The pieces mix the index's own keys
  // with near misses such as 1-20, 123, 3- and 1-, which share a prefix with real keys, and with
  // orphans such as 2-1 and 4-1-1.
  const std::string index = "[indice]\r\n1=a\r\n1-1=b\r\n1-1-1=c\r\n1-2=d\r\n2=e\r\n12=f\r\n3=g\r\n4=h\r\n";
  const std::vector<std::string> leaves = {"1-1-1", "1-2", "2", "3", "4"};  // 12 is out of reach
  const std::vector<std::string> pieces = {"1",    "1-1", "1-1-1",   "1-2", "2",     "12",    "3",   "4",
                                           "1-20", "2-1", "1-1-1-1", "3-",  "4-1-1", "1-2-5", "123", "1-"};
  // A fixed seed makes all 200 rounds repeat exactly, so a failing data text can be reproduced.
  std::mt19937 random(20261214);
  const test::TempDir dir;
  for (int round = 0; round < 200; ++round) {
    std::string data;
    // Between 2 and 11 markers per round.
    const int count = 2 + static_cast<int>(random() % 10);
    for (int i = 0; i < count; ++i) {
      // Each body is unique ("b<round>_<i> "), so a topic shown with another marker's text never
      // compares equal by chance.
      data += "[" + pieces[random() % pieces.size()] + "\r\nb" + std::to_string(round) + "_" + std::to_string(i) + " ";
    }
    const std::string folder = WriteFolder(dir, {{"c.idx", index}, {"c.dat", data}});
    std::set<std::string> named;
    for (const Finding& f : VerifyCode(folder, "c")) {
      // The substr(8) skips "tópico ", which is 8 bytes because "ó" takes two bytes in UTF-8.
      if (f.file == "c.dat" && f.place.starts_with("tópico ")) named.insert(f.place.substr(8));
    }
    for (const std::string& key : leaves) {
      // The text after the first marker of exactly this key, up to the next "[".
      std::string own;
      bool found = false;
      for (std::size_t at = data.find("[" + key); at != std::string::npos; at = data.find("[" + key, at + 1)) {
        const std::size_t end = at + 1 + key.size();
        // A digit or "-" after the key means this marker belongs to a longer key, such as 1-20 or
        // 1-2-5, so the search goes on.
        if (end < data.size() && (std::isdigit(static_cast<unsigned char>(data[end])) || data[end] == '-')) continue;
        // The text runs up to the next "[", or to the end when there is none, since npos minus end
        // is larger than what remains.
        own = data.substr(end, data.find('[', end) - end);
        found = true;
        break;
      }
      // A leaf is right only when its own marker exists and ExtractTopic returns the header, that
      // text and the closing "}".
      const bool right = found && ExtractTopic(data, kHeader, key) == kHeader + own + "}";
      // A finding must name the key exactly when the reader shows it wrong: no missed topics and
      // no false alarms.
      EXPECT_EQ(named.contains(key), !right) << "key " << key << " in\n" << data;
    }
  }
}

}  // namespace
}  // namespace qv::datasets
