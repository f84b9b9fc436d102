/*
 * Checks CompareLawTexts, which reads two Markdown texts of a law and lists the articles included,
 * altered, revoked or removed between them, and its helpers ChangeLine, ChangeKindName and
 * PartShortName. A table of before/after bodies, each behind one fixed title, is run both ways.
 * Forward, it must give exactly the listed change lines in order. Backward, it must give some
 * change exactly when forward did. Separate tests pin the article and title counts, how labels are
 * shown, part abbreviations, unreadable sides, and large or pathological texts, which must still
 * give a defined result.
 */
#include "law_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {
namespace {

// Every table case is wrapped in this same title, so the two sides differ only in their bodies;
// ThousandsOfRepeatedLabels and HostileText build their texts on it directly.
constexpr std::string_view kTitle = "# LEI Nº 1.000, DE 1º DE JANEIRO DE 2000\n\n";

// Law("") gives a titled text with no articles, which ShownLabels and HostileText use as an empty
// law on one side.
std::string Law(std::string_view body) { return std::string(kTitle) + std::string(body); }

// Keeps the comparison's own order, so an expectation fails if the same lines come out in another
// order, as OrderNewThenRemoved relies on.
std::vector<std::string> Lines(const LawComparison& comparison) {
  std::vector<std::string> lines;
  for (const ArticleChange& change : comparison.changes) lines.push_back(ChangeLine(change));
  return lines;
}

// The name becomes the test's suffix, so it must be a valid, unique gtest identifier. An empty
// changes list means the two texts must compare as equal in force.
struct CompareCase {
  const char* name;
  const char* before;  // the law's body, after its title
  const char* after;
  std::vector<std::string> changes;
};

// Near-copies of a law, each differing in one way that is a change in force or is not.
const std::vector<CompareCase>& Cases() {
  // Rows with no changes vary only in form: ordinals written as o or °, dashes, blanks, soft
  // breaks, quote marks and case, amendment notes, a revoked note appearing or vanishing, and
  // headings moving. Rows with changes alter wording, numbers, paragraphs, revocation or the set
  // of labels. In OrderNewThenRemoved the new text runs 4, 1, 5, so altered 4, altered 1 and
  // included 5 come first in that order, then removed 2 and 3 in the old text's order.
  static const std::vector<CompareCase> cases = {
      {"Same",
       "**Art. 1º** Texto um.\n\n**Art. 2º** Texto dois.\n",
       "**Art. 1º** Texto um.\n\n**Art. 2º** Texto dois.\n",
       {}},
      {"OrdinalLetterO", "**Art. 1o** Texto do § 1o.\n", "**Art. 1º** Texto do § 1º.\n", {}},
      {"OrdinalDegreeSign", "**Art. 1°** Texto do § 2°.\n", "**Art. 1º.** Texto do § 2º.\n", {}},
      {"OrdinalApart", "**Art. 1º** Texto.\n\n§ 3 º O erro.\n", "**Art. 1º** Texto.\n\n§ 3º O erro.\n", {}},
      {"DashAfterLabel",
       "**Art. 2º** - Texto.\n\n§ 1º - Para os efeitos.\n",
       "**Art. 2º** Texto.\n\n§ 1º Para os efeitos.\n",
       {}},
      {"EnDashAfterDevice",
       "**Art. 2º** Texto:\n\n  I - um;\n\n  II – dois.\n",
       "**Art. 2º** Texto:\n\n  I — um;\n\n  II - dois.\n",
       {}},
      {"Blanks", "**Art. 3º** Texto  de\u00a0lei , com   blanks.\n", "**Art. 3º** Texto de lei, com blanks.\n", {}},
      {"SoftLineBreak", "**Art. 3º** Texto\nde lei.\n", "**Art. 3º** Texto de lei.\n", {}},
      {"QuotesAndCase",
       "**Art. 4º** O \u201cnome\u201d.\n\nPARÁGRAFO ÚNICO. Texto.\n",
       "**Art. 4º** O \"nome\".\n\nParágrafo único. Texto.\n",
       {}},
      {"AmendmentNoteChanged",
       "**Art. 5º** Texto. (Redação dada pela Lei nº 1, de 2001)\n",
       "**Art. 5º** Texto. (Redação dada pela Lei nº 2, de 2020) (Vide ADI 5.000)\n",
       {}},
      {"InclusionNoteAdded",
       "**Art. 5º** Texto.\n\n§ 1º Outro.\n",
       "**Art. 5º** Texto.\n\n§ 1º Outro. (Incluído pela Lei nº 3, de 2021) Vigência\n",
       {}},
      {"DeviceNoteAdded",
       "**Art. 5º** Texto.\n",
       "**Art. 5º** Texto. (Parágrafo único renumerado pela Lei nº 4)\n",
       {}},
      {"VideParagraphAdded",
       "**Art. 6º** Texto.\n",
       "**Art. 6º** Texto.\n\n(Vide Lei nº 9, de 2009)\n\nVide Decreto nº 8\n",
       {}},
      {"ShortNoteAlone", "**Art. 6º** Texto.\n", "**Art. 6º** Texto.\n\nVigência\n", {}},
      {"BareReference",
       "**Art. 6º** Texto: Pena - um ano.\n",
       "**Art. 6º** Texto: Vide Lei nº 8.072, de 25.7.90 Pena - um ano.\n",
       {}},
      {"WordChanged",
       "**Art. 124.** Pena - detenção, de um a três anos.\n",
       "**Art. 124.** Pena - reclusão, de um a três anos.\n",
       {"alterado: Art. 124"}},
      {"NumberChanged",
       "**Art. 124.** Pena - de 1 (um) a 3 (três) anos.\n",
       "**Art. 124.** Pena - de 1 (um) a 4 (quatro) anos.\n",
       {"alterado: Art. 124"}},
      {"ParagraphAdded", "**Art. 124.** Texto.\n", "**Art. 124.** Texto.\n\n§ 1º Novo.\n", {"alterado: Art. 124"}},
      {"ParenthesisOfLawText", "**Art. 124.** Texto (um).\n", "**Art. 124.** Texto (dois).\n", {"alterado: Art. 124"}},
      {"DeviceRevoked",
       "**Art. 124.** Texto.\n\n§ 2º Outro.\n",
       "**Art. 124.** Texto.\n\n§ 2º (Revogado pela Lei nº 5, de 2024)\n",
       {"alterado: Art. 124"}},
      {"RevokedDeviceLabelForms",
       "**Art. 124.** Texto:\n\n  (Revogado pela Lei nº 5)\n\n  (Revogado pela Lei nº 5)\n",
       "**Art. 124.** Texto:\n\n  VII - (Revogado pela Lei nº 5)\n",
       {}},
      {"Included",
       "**Art. 121.** Texto.\n\n**Art. 122.** Outro.\n",
       "**Art. 121.** Texto.\n\n**Art. 121-B.** _Novo crime_\n\nTexto novo.\n\n**Art. 122.** Outro.\n",
       {"incluído: Art. 121-B"}},
      {"Revoked",
       "**Art. 123.** Texto.\n",
       "**Art. 123.** (Revogado pela Lei nº 6, de 2025)\n",
       {"revogado: Art. 123"}},
      {"RevokedWithEpigraph",
       "**Art. 123.** _Infanticídio_\n\nTexto.\n",
       "**Art. 123.** _Infanticídio_\n\n(Revogada pela Lei nº 6, de 2025) (Vigência)\n",
       {"revogado: Art. 123"}},
      {"Vetoed", "**Art. 123.** Texto.\n", "**Art. 123.** (VETADO)\n", {"revogado: Art. 123"}},
      {"RevokedNoteOnlyAppears",
       "**Art. 187.** Texto.\n\n**Art. 189.** Outro.\n",
       "**Art. 187.** Texto.\n\n**Art. 188.** _Epígrafe_\n\n(Revogado pela Lei nº 9.279, de 14.5.1996)\n\n**Art. "
       "189.** "
       "Outro.\n",
       {}},
      {"RevokedNoteOnlyDisappears",
       "**Art. 187.** Texto.\n\n**Art. 188.** (Revogado pela Lei nº 9.279)\n",
       "**Art. 187.** Texto.\n",
       {}},
      {"RevokedNoteChanged", "**Art. 188.** (Revogado pela Lei nº 9.279)\n", "**Art. 188.** (Revogado)\n", {}},
      {"RevokedGivenTextAgain",
       "**Art. 188.** (Revogado pela Lei nº 9.279)\n",
       "**Art. 188.** Texto novo. (Redação dada pela Lei nº 15.000)\n",
       {"incluído: Art. 188"}},
      {"Removed", "**Art. 6º** Texto.\n\n**Art. 7º** Outro.\n", "**Art. 6º** Texto.\n", {"removido: Art. 7º"}},
      {"GluedRevokedLabel",
       "**Art. 188.** _Falsa atribuição_\n\n(Revogado pela Lei nº 9.279)\n",
       "**Art. 188.** _Falsa atribuição_\n\n(Revogado pela Lei nº 9.279)\n\nUsurpação de modelo Art. 189. (Revogado "
       "pela "
       "Lei nº 9.279)\n",
       {}},
      // Only the Markdown makes a line a heading: a plain line is the article's, stop or none.
      {"PlainLineBeforeTheNextArticleIsText",
       "**Art. 44.** Texto.\n\n**Art. 45.** _Conversão_\n\nOutro.\n",
       "**Art. 44.** Texto.\n\nConversão\n\n**Art. 45.** Outro.\n",
       {"alterado: Art. 44"}},
      {"LastLineWithoutStopChanged",
       "**Art. 121.** _Homicídio simples_\n\nMatar alguém:\n\nPena - reclusão, de seis a vinte anos\n\n"
       "**Art. 122.** _Induzimento_\n\nTexto.\n",
       "**Art. 121.** _Homicídio simples_\n\nMatar alguém:\n\nPena - reclusão, de sete a vinte anos\n\n"
       "**Art. 122.** _Induzimento_\n\nTexto.\n",
       {"alterado: Art. 121"}},
      {"LastLineWithoutStopBeforeAHeading",
       "**Art. 121.** Matar alguém:\n\nPena - reclusão, de seis a vinte anos\n\n## CAPÍTULO II\n\n"
       "**Art. 129.** Texto.\n",
       "**Art. 121.** Matar alguém:\n\nPena - reclusão, de sete a vinte anos\n\n## CAPÍTULO II\n\n"
       "**Art. 129.** Texto.\n",
       {"alterado: Art. 121"}},
      {"EpigraphReworded", "**Art. 44.** _Antiga_\n\nTexto.\n", "**Art. 44.** _Nova epígrafe_\n\nTexto.\n", {}},
      {"LineWithoutStopInside",
       "**Art. 44.** Texto:\n\nsem ponto\n\nFim.\n",
       "**Art. 44.** Texto:\n\noutro\n\nFim.\n",
       {"alterado: Art. 44"}},
      {"RomanDeviceLabel",
       "**Art. 44.** Texto:\n\nI - um;\n\nII - (Revogado)\n",
       "**Art. 44.** Texto:\n\nI - um;\n\nII – (Revogado pela Lei nº 1)\n",
       {}},
      {"ShortTextIsText", "**Art. 44.** C.\n", "**Art. 44.** D.\n", {"alterado: Art. 44"}},
      {"QuoteMarkOfMarkdown", "**Art. 44.** Texto:\n\n> I - um.\n", "**Art. 44.** Texto:\n\nI - um.\n", {}},
      {"ThousandsAndSuffix", "**Art. 1.368-C.** Texto.\n", "**Art. 1368-c** Texto.\n", {}},
      {"RepeatedLabelLaterWins",
       "**Art. 27.** Versão antiga.\n\n**Art. 27.** Versão em vigor.\n",
       "**Art. 27.** Versão em vigor.\n",
       {}},
      {"RepeatedLabelLaterChanged",
       "**Art. 27.** Versão antiga.\n\n**Art. 27.** Versão em vigor.\n",
       "**Art. 27.** Versão antiga.\n",
       {"alterado: Art. 27"}},
      {"HeadingsMoveArticles",
       "## TÍTULO I\n\n**Art. 1º** Texto.\n\n## TÍTULO II\n\n**Art. 2º** Outro.\n",
       "## TÍTULO I\n\n**Art. 1º** Texto.\n\n**Art. 2º** Outro.\n",
       {}},
      {"DivisionAtFirstLevelIsNoPart",
       "## PARTE GERAL\n\n### TÍTULO I\n\n**Art. 1º** Texto.\n",
       "# PARTE GERAL\n\n## TÍTULO I\n\n**Art. 1º** Texto.\n",
       {}},
      {"PartsNumberAnew",
       "**Art. 1º** Texto.\n\n# ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS\n\n**Art. 1º** Outro.\n",
       "**Art. 1º** Texto.\n\n# ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS (Vide Emenda Constitucional nº 132) "
       "Vigência\n\n**Art. 1º** Mudado.\n\n**Art. 2º** Novo.\n",
       {"alterado: ADCT, Art. 1º", "incluído: ADCT, Art. 2º"}},
      {"SameLabelOtherPart",
       "**Art. 1º** Texto.\n\n**Art. 2º** Dois.\n\n# ANEXO I\n\n**Art. 1º** Outro.\n",
       "**Art. 1º** Texto.\n\n# ANEXO I\n\n**Art. 1º** Outro.\n\n**Art. 2º** Dois.\n",
       {"incluído: ANEXO I, Art. 2º", "removido: Art. 2º"}},
      {"OrderNewThenRemoved",
       "**Art. 1º** A.\n\n**Art. 2º** B.\n\n**Art. 3º** C.\n\n**Art. 4º** D.\n",
       "**Art. 4º** D2.\n\n**Art. 1º** A2.\n\n**Art. 5º** E.\n",
       {"alterado: Art. 4º", "alterado: Art. 1º", "incluído: Art. 5º", "removido: Art. 2º", "removido: Art. 3º"}},
  };
  // Returned by reference to the static, so the vector is built once and every use sees the same
  // rows.
  return cases;
}

// Parameterised fixture with no state of its own; each row of Cases() becomes one test.
class CompareTable : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareTable, ChangesInForce) {
  const CompareCase& c = GetParam();
  // Both sides carry the same title, so any listed change comes from the bodies alone.
  const LawComparison comparison = CompareLawTexts(Law(c.before), Law(c.after));
  // Checked before the changes, since a side that fails to read yields no articles, as
  // TextThatIsNoLaw shows.
  EXPECT_EQ(comparison.oldError, "");
  EXPECT_EQ(comparison.newError, "");
  EXPECT_EQ(Lines(comparison), c.changes);
  // The other way round, every inclusion is a removal and the reverse, unless it was a
  // revoked label given text again.
  const LawComparison back = CompareLawTexts(Law(c.after), Law(c.before));
  // Only whether the list is empty is compared backward, so the reversed kinds and their order are
  // left unchecked. A case with no change forward must have none backward, and the reverse.
  EXPECT_EQ(back.changes.size() == 0, c.changes.empty()) << "back: " << ::testing::PrintToString(Lines(back));
}

// Each row's name is the suffix, giving tests such as
// LawCompare/CompareTable.ChangesInForce/WordChanged.
INSTANTIATE_TEST_SUITE_P(LawCompare, CompareTable, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<CompareCase>& info) {
                           return std::string(info.param.name);
                         });

// These inputs are not wrapped in kTitle. The old side has a preamble and a repeated Art. 2º. The
// new side starts with a leading byte sequence and uses CRLF line ends, and a # heading opens a
// part in which Art. 1º is new.
TEST(LawCompareTest, CountsTitlesAndParts) {
  const LawComparison comparison = CompareLawTexts(
      "# LEI A\n\n**Preâmbulo**\n\nTexto.\n\n**Art. 1º** Um.\n\n**Art. 2º** Dois.\n\n**Art. 2º** Dois.\n",
      "\xEF\xBB\xBF# LEI B\r\n\r\n**Art. 1º** Um.\r\n\r\n# CONSOLIDAÇÃO DAS LEIS DO TRABALHO\r\n\r\n"
      "**Art. 1º** Outro.\r\n");
  EXPECT_EQ(comparison.oldArticles, 2u);  // a repeated label is one article
  EXPECT_EQ(comparison.newArticles, 2u);
  EXPECT_EQ(comparison.oldTitle, "LEI A");
  EXPECT_EQ(comparison.newTitle, "LEI B");
  // The unchanged top-level Art. 1º gives nothing. The part's Art. 1º is an inclusion and the old
  // Art. 2º a removal, with the inclusion listed first.
  ASSERT_EQ(comparison.changes.size(), 2u);
  EXPECT_EQ(comparison.changes[0].kind, ChangeKind::kIncluido);
  EXPECT_EQ(comparison.changes[0].part, "CONSOLIDAÇÃO DAS LEIS DO TRABALHO");
  EXPECT_EQ(comparison.changes[0].label, "Art. 1º");
  // The line shows the part by its short form, while the change's part field keeps the full name.
  EXPECT_EQ(ChangeLine(comparison.changes[0]), "incluído: CLT, Art. 1º");
  EXPECT_EQ(comparison.changes[1].kind, ChangeKind::kRemovido);
  // An empty part means the article sits outside any # part.
  EXPECT_EQ(comparison.changes[1].part, "");
  EXPECT_EQ(comparison.changes[1].label, "Art. 2º");
}

// These names are the words that open each ChangeLine, as in "alterado: Art. 124".
TEST(LawCompareTest, KindNames) {
  EXPECT_STREQ(ChangeKindName(ChangeKind::kIncluido), "incluído");
  EXPECT_STREQ(ChangeKindName(ChangeKind::kAlterado), "alterado");
  EXPECT_STREQ(ChangeKindName(ChangeKind::kRevogado), "revogado");
  EXPECT_STREQ(ChangeKindName(ChangeKind::kRemovido), "removido");
}

// Against an empty law all six labels are inclusions shown normalised. The letter o becomes º, and
// the trailing stop after 10, 1.368-C and 5º-A is dropped. The thousands dot, the letter suffix
// and "único" are kept.
TEST(LawCompareTest, ShownLabels) {
  const LawComparison comparison =
      CompareLawTexts(Law(""), Law("**Art. 1o** A.\n\n**Art. 10.** B.\n\n**Art. 1.368-C.** C.\n\n**Art. 2.046** D.\n\n"
                                   "**Art. 5º-A.** E.\n\n**Art. único.** F.\n"));
  EXPECT_EQ(Lines(comparison),
            (std::vector<std::string>{"incluído: Art. 1º", "incluído: Art. 10", "incluído: Art. 1.368-C",
                                      "incluído: Art. 2.046", "incluído: Art. 5º-A", "incluído: Art. único"}));
}

// Per these expectations, an all-capitals name gives the initials of its main words, with
// connectives such as DAS and DO left out and accents dropped (ÉDITO DE ÁGUAS ÚTEIS gives EAU).
// Some names stay whole: one with only two such initials, one in mixed case, one with numbers, and
// an empty one.
TEST(LawCompareTest, PartShortNames) {
  EXPECT_EQ(PartShortName("ATO DAS DISPOSIÇÕES CONSTITUCIONAIS TRANSITÓRIAS"), "ADCT");
  EXPECT_EQ(PartShortName("CONSOLIDAÇÃO DAS LEIS DO TRABALHO"), "CLT");
  EXPECT_EQ(PartShortName("ÉDITO DE ÁGUAS ÚTEIS"), "EAU");
  EXPECT_EQ(PartShortName("ANEXO I"), "ANEXO I");
  EXPECT_EQ(PartShortName("ANEXO DA LEI"), "ANEXO DA LEI");  // two initials are too few
  EXPECT_EQ(PartShortName("Código de Processo Civil"), "Código de Processo Civil");
  EXPECT_EQ(PartShortName("LEI Nº 8.078 DE 1990"), "LEI Nº 8.078 DE 1990");
  EXPECT_EQ(PartShortName(""), "");
}

TEST(LawCompareTest, TextThatIsNoLaw) {
  const LawComparison comparison = CompareLawTexts("# LEI\n\n**Art. 1\xFF** Um.\n", "");
  EXPECT_NE(comparison.oldError.find("UTF-8"), std::string::npos) << comparison.oldError;
  EXPECT_EQ(comparison.oldErrorLine, 3);
  EXPECT_NE(comparison.newError, "");
  EXPECT_EQ(comparison.oldArticles, 0u);
  // With neither side readable, nothing is listed.
  EXPECT_TRUE(comparison.changes.empty());
  // A readable side still counts.
  const LawComparison half = CompareLawTexts("", Law("**Art. 1º** Um.\n"));
  EXPECT_NE(half.oldError, "");
  EXPECT_EQ(half.newError, "");
  // The unreadable side contributes no articles, so each article on the readable side is an
  // inclusion.
  EXPECT_EQ(Lines(half), (std::vector<std::string>{"incluído: Art. 1º"}));
}

// 5000 copies of Art. 1º in a row collapse to one article whose text is the last copy's, "Texto
// 4999.". A law holding only that text compares equal; one holding the first copy's text does not.
TEST(LawCompareTest, ThousandsOfRepeatedLabels) {
  std::string before(kTitle);
  for (int i = 0; i < 5000; ++i) before += "**Art. 1º** Texto " + std::to_string(i) + ".\n\n";
  const LawComparison same = CompareLawTexts(before, Law("**Art. 1º** Texto 4999.\n"));
  EXPECT_EQ(same.oldArticles, 1u);
  EXPECT_TRUE(same.changes.empty());
  const LawComparison changed = CompareLawTexts(before, Law("**Art. 1º** Texto 0.\n"));
  EXPECT_EQ(Lines(changed), (std::vector<std::string>{"alterado: Art. 1º"}));
}

TEST(LawCompareTest, HostileText) {
  // Parentheses never closed, nested deep, notes without end, labels without number: a
  // defined result.
  std::string hostile(kTitle);
  // Parentheses that are opened and never closed.
  hostile += "**Art. 1º** ";
  hostile.append(200000, '(');
  hostile += "\n\n**Art. 2º** ";
  // Each repetition opens notes inside notes and puts a label inside them, 20000 levels deep.
  for (int i = 0; i < 20000; ++i) hostile += "(Vide (Revogado Art. 3. (";
  // A label with no number, followed by closing parentheses with nothing to close.
  hostile += "\n\n**Art. X** ";
  hostile.append(100000, ')');
  // A label number far too long for any integer type.
  hostile += "\n\n**Art. 99999999999999999999999999999999999999999999999999999999999999999999** x\n";
  // The text compared with itself must list nothing. All four labels count: 1º, 2º, X and the long
  // number.
  const LawComparison self = CompareLawTexts(hostile, hostile);
  EXPECT_TRUE(self.changes.empty()) << ::testing::PrintToString(Lines(self));
  EXPECT_EQ(self.oldArticles, 4u);
  // Against an empty law, the only kind of change allowed is a removal.
  const LawComparison gone = CompareLawTexts(hostile, Law(""));
  EXPECT_EQ(gone.newArticles, 0u);
  EXPECT_FALSE(gone.changes.empty());
  for (const ArticleChange& change : gone.changes) EXPECT_EQ(change.kind, ChangeKind::kRemovido);
}

}  // namespace
}  // namespace qv::datasets
