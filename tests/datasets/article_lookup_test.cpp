/*
 * Tests the lookup of articles in a code's index. It checks how labels typed by the user and
 * labels in topic titles are normalized to forms such as 1368-C, and how keys are found at any
 * depth in tree order. It covers parts with their own numbering, such as a transitional act or an
 * approving decree, next to divisions that are not parts. It also checks how catalogue names group
 * into consecutive volumes.
 */
#include "article_lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "profile.h"
#include "temp_dir.h"

namespace qv::datasets {
namespace {

struct LabelCase {
  const char* text;  // Windows-1252
  // An empty normalized label means the text is not taken as an article at all.
  const char* normalized;
};

TEST(ArticleLookupTest, TypedLabels) {
  // The cases show the rules for a typed label: blanks, the art or artigo prefix, thousands dots,
  // leading zeros and the ordinal mark are dropped, and letters are upper-cased and joined by
  // dashes. At most two letter groups are accepted, and any other word makes the whole label
  // empty.
  const std::vector<LabelCase> cases = {
      {"121", "121"},
      {"  121  ", "121"},
      {"121-A", "121-A"},
      {"121-a", "121-A"},
      {"121 - A", "121-A"},
      {"121a", "121-A"},
      {"art. 1.368-C", "1368-C"},
      {"Art 1.368-c", "1368-C"},
      {"ARTIGO 1368 C", "1368-C"},
      {"1368c", "1368-C"},
      {"5\xBA", "5"},  // º
      {"5\xB0", "5"},  // °
      {"5o", "5"},
      {"art. 1\xBA-A", "1-A"},
      {"007", "7"},
      {"121.", "121"},
      {"359-M-A", "359-M-A"},
      {"art. 359-m-b", "359-M-B"},
      {"359 M A", "359-M-A"},
      {"359-M-A-B-C", ""},
      {"", ""},
      {"   ", ""},
      {"art.", ""},
      {"abc", ""},
      {"121 homicidio", ""},
      {"1.368-C extra", ""},
      {"-5", ""},
      {"artigos 5", ""},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(NormalizeTypedArticle(c.text), c.normalized) << "typed: " << c.text;
  }
}

TEST(ArticleLookupTest, TitleLabels) {
  // Unlike a typed label, a title is read only as far as its label. Words after it are dropped
  // instead of emptying the result, and a letter counts as a suffix only when it stands alone
  // after a dash.
  const std::vector<LabelCase> cases = {
      {"Art. 121", "121"},
      {"Art. 121-A", "121-A"},
      {"Art. 1.368-C", "1368-C"},
      {"Art. 5\xBA", "5"},
      {"Art. 1\xBA-A", "1-A"},
      {"ARTIGO 5\xBA.", "5"},
      {"Art. 10 - Do lixo", "10"},  // the words after a dash are no suffix
      {"Art. 11 A pena", "11"},     // nor a word after a blank
      {"Art. 12-Homic\xED"
       "dio",
       "12"},  // nor a word touching the dash
      {"Art. 121-B.", "121-B"},
      {"Art. 359-M-A", "359-M-A"},
      {"Art. 359-M-B.", "359-M-B"},
      {"Art. 359-M - Golpe", "359-M"},
      {"Art. 359-M-Golpe", "359-M"},
      {"  art 7", "7"},
      {"Cap\xEDtulo I", ""},
      {"Parte Geral", ""},
      {"Arte 5", ""},
      {"Art. ", ""},
      {"", ""},
  };
  for (const LabelCase& c : cases) {
    EXPECT_EQ(NormalizeTitleArticle(c.text), c.normalized) << "title: " << c.text;
  }
}

class FindArticleTest : public ::testing::Test {
 protected:
  // Writes the lines under an indice section into a file in the temporary folder and opens it as
  // the index.
  platform::IniFile Index(const std::string& lines) {
    return platform::IniFile(temp.Write("codigo.idx", "[indice]\r\n" + lines));
  }
  test::TempDir temp;
};

TEST_F(FindArticleTest, FindsTheArticleAtAnyDepth) {
  const platform::IniFile index = Index(
      "1=Parte Geral\r\n1-1=T\xEDtulo I\r\n1-1-1=Art. 1\xBA\r\n1-1-2=Art. 1\xBA-A\r\n"
      "2=Parte Especial\r\n2-1=Art. 121 - Homic\xED"
      "dio\r\n2-2=Art. 121-A\r\n2-3=Art. 1.368-C\r\n");
  // An ordinal mark typed after the number finds the same key as the bare number.
  EXPECT_EQ(FindArticle(index, "1"), "1-1-1");
  EXPECT_EQ(FindArticle(index, "1\xBA"), "1-1-1");
  EXPECT_EQ(FindArticle(index, "art. 1-a"), "1-1-2");
  EXPECT_EQ(FindArticle(index, "121"), "2-1");
  EXPECT_EQ(FindArticle(index, "121a"), "2-2");
  EXPECT_EQ(FindArticle(index, "1368c"), "2-3");
  EXPECT_EQ(FindArticle(index, "Artigo 1.368-C"), "2-3");
  // A label the index lacks, an empty entry and a title that names no article all give an empty
  // key.
  EXPECT_EQ(FindArticle(index, "999"), "");
  EXPECT_EQ(FindArticle(index, "121-B"), "");
  EXPECT_EQ(FindArticle(index, ""), "");
  EXPECT_EQ(FindArticle(index, "Parte Geral"), "");
}

// An annex numbering its own articles: the first in the tree wins, whatever the file's order.
TEST_F(FindArticleTest, TheFirstInTheTreeWins) {
  const platform::IniFile index =
      Index("10=Anexo\r\n10-1=Art. 1\xBA\r\n2=Parte\r\n2-9=Art. 1\xBA\r\n2-10=Art. 2\xBA\r\n9=Art. 2\xBA\r\n");
  // 10-1 comes first in the file, yet 2-9 wins, because part 2 comes before part 10 in the tree.
  EXPECT_EQ(FindArticle(index, "1"), "2-9");
  EXPECT_EQ(FindArticle(index, "2"), "2-10");
}

// Keys the reader never composes, and keys shadowed by an earlier line, are never offered.
TEST_F(FindArticleTest, SkipsKeysTheReaderCannotShow) {
  const platform::IniFile index = Index("01=Art. 5\r\n1-0=Art. 6\r\n1=Art. 7\r\n1=Art. 8\r\n2=\r\n");
  EXPECT_EQ(FindArticle(index, "5"), "");
  EXPECT_EQ(FindArticle(index, "6"), "");
  EXPECT_EQ(FindArticle(index, "7"), "1");
  EXPECT_EQ(FindArticle(index, "8"), "");
}

// The Constitution: its body, then the transitional act numbering its articles anew.
constexpr const char* kConstitution =
    "1=Pre\xE2mbulo\r\n2=T\xCDTULO I\r\n2-1=Art. 1\xBA\r\n2-2=Art. 54\r\n2-3=Art. 55\r\n2-4=Art. 60\r\n"
    "3=ATO DAS DISPOSI\xC7\xD5"
    "ES CONSTITUCIONAIS TRANSIT\xD3RIAS (Vide Emenda Constitucional n\xBA 132, de 2023) Vig\xEAncia\r\n"
    "3-1=Art. 1\xBA\r\n3-2=Art. 54\r\n3-3=Art. 54-A\r\n";
constexpr const char* kAdct =
    "ATO DAS DISPOSI\xC7\xD5"
    "ES CONSTITUCIONAIS TRANSIT\xD3RIAS";

TEST_F(FindArticleTest, TheTransitionalActIsAPartOfItsOwn) {
  const platform::IniFile index = Index(kConstitution);
  const ArticleTable table(index);
  EXPECT_EQ(table.PartOf("2-2"), "");
  // PartOf gives the title of the separate part a key lies in, and empty for the body. Key 3's
  // title goes on with a note, yet PartOf gives kAdct, so the part's name is its title with the
  // notes taken out.
  EXPECT_EQ(table.PartOf("3-2"), kAdct);
  EXPECT_EQ(table.PartOf("3"), kAdct);
  EXPECT_EQ(ShortNameOfPart(kAdct), "ADCT");
  struct Case {
    const char* typed;
    const char* key;
  };
  // A part named in full, cut short or by its short name, in any case and followed by a comma or
  // art., narrows the search to that part. An unknown part, or a part with no label after it,
  // finds nothing.
  for (const Case& c : std::vector<Case>{
           {"54", "2-2"},
           {"art. 1", "2-1"},
           {"ADCT 54", "3-2"},
           {"adct art. 54", "3-2"},
           {"ADCT, art. 1\xBA", "3-1"},
           {"Ato das Disposi\xE7\xF5"
            "es 54-A",
            "3-3"},
           {"ato das disp 54", "3-2"},
           {"54-A", "3-3"},  // the body has none: the first part that has it
           {"ADCT 55", ""},
           {"ADCT 60", ""},
           {"XYZ 54", ""},
           {"ADCT", ""},
       }) {
    EXPECT_EQ(FindArticle(index, c.typed), c.key) << c.typed;
  }
  ASSERT_NE(table.FindInPart(kAdct, "54"), nullptr);
  EXPECT_EQ(table.FindInPart(kAdct, "54")->key, "3-2");
  EXPECT_EQ(table.FindInPart(kAdct, "54")->part, kAdct);
  // An empty part name searches the body.
  EXPECT_EQ(table.FindInPart("", "54")->key, "2-2");
  EXPECT_EQ(table.FindInPart(kAdct, "55"), nullptr);
  EXPECT_NE(table.PartNamed("adct"), nullptr);
  EXPECT_EQ(table.PartNamed("TITULO"), nullptr);
}

// The CLT: the decree that approves it has Arts. 1º and 2º of its own before the code, whose
// articles are its body.
TEST_F(FindArticleTest, TheCodeAnActApprovesIsItsBody) {
  const platform::IniFile index = Index(
      "1=Pre\xE2mbulo\r\n2=Art. 1\xBA\r\n3=Art. 2\xBA\r\n4=Data e assinaturas\r\n"
      "5=CONSOLIDA\xC7\xC3O DAS LEIS DO TRABALHO\r\n5-1=T\xCDTULO I\r\n5-1-1=Art. 1\xBA\r\n"
      "5-1-2=Art. 2\xBA\r\n5-1-3=Art. 3\xBA\r\n");
  const ArticleTable table(index);
  // The code's own Art. 1 is key 5-1-1. The decree's Art. 1, key 2, is reached only by naming the
  // approving act.
  EXPECT_EQ(FindArticle(index, "1"), "5-1-1");
  EXPECT_EQ(FindArticle(index, "2"), "5-1-2");
  EXPECT_EQ(FindArticle(index, "ato de aprova\xE7\xE3o 1"), "2");
  EXPECT_EQ(FindArticle(index, "ato 2"), "3");
  EXPECT_EQ(table.PartOf("2"), kOpeningPart);
  EXPECT_EQ(table.PartOf("5-1-2"), "");
  // The decree has no Art. 3, and FindInPart does not fall back to the body for it.
  EXPECT_EQ(table.FindInPart(kOpeningPart, "3"), nullptr);
}

// Divisions at the top level (PARTE GERAL, PARTE ESPECIAL) go on numbering one body.
TEST_F(FindArticleTest, DivisionsAreNoParts) {
  const platform::IniFile index = Index(
      "1=Pre\xE2mbulo\r\n2=PARTE GERAL\r\n2-1=Art. 1\xBA\r\n3=PARTE ESPECIAL\r\n3-1=T\xCDTULO I\r\n"
      "3-1-1=Art. 233\r\n4=LIVRO COMPLEMENTAR\r\n4-1=Art. 2.028\r\n");
  const ArticleTable table(index);
  // None of these top-level divisions is a part, so every article under them has an empty PartOf
  // and one numbering runs through all of them.
  for (const char* key : {"2-1", "3-1-1", "4-1"}) EXPECT_EQ(table.PartOf(key), "") << key;
  EXPECT_EQ(FindArticle(index, "233"), "3-1-1");
  // The thousands dot in 2.028 is dropped on both sides, so 2028 finds the article.
  EXPECT_EQ(FindArticle(index, "2028"), "4-1");
}

TEST_F(FindArticleTest, AMissingIndexHasNoArticle) {
  // The file is never written, so the index has no lines.
  const platform::IniFile index(temp.Path() + "nada.idx");
  EXPECT_EQ(FindArticle(index, "1"), "");
}

TEST(VolumesTest, ConsecutiveVolumesOfOneStem) {
  const std::vector<std::string> names = {"cp", "cc-1", "cc-2", "cc-3", "cpc", "cc-4", "lei-10"};
  // VolumesOf gives the chosen entry first, then the rest of its run in order. A run is a set of
  // adjacent names of one stem numbered up from 1, so index 2 gives 2, 1, 3. cc-4 is cut off from
  // the run by cpc, and the indexes 7 and -1 lie outside the list.
  EXPECT_EQ(VolumesOf(names, 0), (std::vector<int>{0}));
  EXPECT_EQ(VolumesOf(names, 1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(VolumesOf(names, 2), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(VolumesOf(names, 3), (std::vector<int>{3, 1, 2}));
  // Not consecutive with the others: a law of its own.
  EXPECT_EQ(VolumesOf(names, 5), (std::vector<int>{5}));
  EXPECT_EQ(VolumesOf(names, 6), (std::vector<int>{6}));
  EXPECT_EQ(VolumesOf(names, 7), (std::vector<int>{}));
  EXPECT_EQ(VolumesOf(names, -1), (std::vector<int>{}));
}

TEST(VolumesTest, NamesThatAreNoVolumes) {
  // Each name here fails to be a volume: the number is zero or has a leading zero or is absent or
  // not a number, or the stem is empty. That holds even for -1 and -2, which stand next to each
  // other.
  const std::vector<std::string> names = {"cc-0", "cc-01", "cc-", "-1", "-2", "cc-x"};
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    EXPECT_EQ(VolumesOf(names, i), (std::vector<int>{i})) << names[i];
  }
}

}  // namespace
}  // namespace qv::datasets
