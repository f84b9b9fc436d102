// Finding a highlight's words again after the article's text changed.

#include "placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qv::notes {
namespace {

// Checks that a highlight made in kArticle is found again by PlaceAnchors in a changed text, and
// that the result reports how it was found. Anchor builds the anchor for one occurrence through
// AnchorFor. PlaceOne passes that single anchor to PlaceAnchors and hands back its one Placement.
// The table test compares the kind of placement and, unless the anchor went unplaced, the exact
// byte range against an occurrence in the new text. Separate tests cover quotes nothing can tell
// apart, how context and quote are trimmed, several anchors answered in order, runs of one byte,
// and UTF-16 offsets.
const std::string kArticle =
    "Art. 121. Matar alguém:\n"
    "Pena - reclusão, de seis a vinte anos.\n"
    "§ 1º Se o agente comete o crime impelido por motivo de relevante valor social ou moral, o juiz pode "
    "reduzir a pena de um sexto a um terço.\n"
    "§ 2º Se o homicídio é cometido mediante paga ou promessa de recompensa, o juiz pode reduzir a pena "
    "de um sexto a um terço.\n";

// The anchor of the `n`th (from 0) occurrence of `words` in `text`.
HighlightAnchor Anchor(const std::string& text, const std::string& words, int n = 0) {
  std::size_t at = text.find(words);
  // Each search starts one byte past the last hit, so overlapping occurrences are counted too.
  for (int k = 0; k < n; ++k) at = text.find(words, at + 1);
  EXPECT_NE(at, std::string::npos) << words;
  // AnchorFor takes a half-open byte range [at, at + size) of text.
  return AnchorFor(text, at, at + words.size());
}

Placement PlaceOne(const std::string& text, const HighlightAnchor& anchor) {
  // The StoredAnchor only points at anchor, so anchor must outlive this call; id 7 is checked to
  // come back unchanged.
  const std::vector<Placement> placed = PlaceAnchors(text, {StoredAnchor{7, &anchor}});
  EXPECT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].id, 7);
  return placed[0];
}

// One table row; name becomes the gtest test name, so it must be unique in the suite and made of
// letters, digits or underscores.
struct Case {
  const char* name;
  std::string words;  // highlighted in kArticle
  int occurrence;     // which of its occurrences
  std::string newText;
  // The kind of placement expected for words in newText.
  PlaceHow how;
  // Where the words must land in newText: the `landing`th occurrence of `landsOn`.
  std::string landsOn;
  // Counted from 0, found the same way as in Anchor; ignored when how is kUnplaced, where landsOn
  // is "".
  int landing;
};

class PlacingAgain : public ::testing::TestWithParam<Case> {};

TEST_P(PlacingAgain, FindsTheSameWordsOrNone) {
  const Case& c = GetParam();
  const HighlightAnchor anchor = Anchor(kArticle, c.words, c.occurrence);
  // Every row's words have no blanks at either end, so the trimmed quote must equal them exactly.
  ASSERT_EQ(anchor.quote, c.words);
  const Placement placed = PlaceOne(c.newText, anchor);
  EXPECT_EQ(placed.how, c.how);
  // An unplaced anchor has no range worth checking.
  if (c.how == PlaceHow::kUnplaced) return;
  std::size_t expected = c.newText.find(c.landsOn);
  for (int k = 0; k < c.landing; ++k) expected = c.newText.find(c.landsOn, expected + 1);
  ASSERT_NE(expected, std::string::npos);
  EXPECT_EQ(placed.begin, expected);
  // Checking the end as well shows that the placed range can be longer than the quote. In
  // LinesBrokenElsewhere it spans the new line break, the two spaces and the tab.
  EXPECT_EQ(c.newText.substr(placed.begin, placed.end - placed.begin), c.landsOn);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // from must occur in text: when find returns npos, replace throws std::out_of_range.
  text.replace(text.find(from), from.size(), to);
  return text;
}

std::string ReplacedLast(std::string text, const std::string& from, const std::string& to) {
  // Changes only the last occurrence; RepeatedQuoteContextPartlyChanged uses it to alter the
  // context after the second "o juiz pode reduzir a pena" but not after the first.
  text.replace(text.rfind(from), from.size(), to);
  return text;
}

// The rows expect these kinds. kExact holds for an unchanged text, for changes away from the
// quote, and for blanks changed inside it. kQuoteOnly is expected when the context changed but the
// quote occurs once. kBestContext is expected when a repeated quote's context only partly matches.
// kUnplaced is expected when any word of the quote changed or the text is empty.
INSTANTIATE_TEST_SUITE_P(
    Table, PlacingAgain,
    ::testing::Values(Case{"SameText", "reclusão, de seis a vinte anos", 0, kArticle, PlaceHow::kExact,
                           "reclusão, de seis a vinte anos", 0},
                      Case{"ParagraphInsertedBefore", "relevante valor social ou moral", 0,
                           Replaced(kArticle, "§ 1º", "Parágrafo novo incluído pela Lei nº 14.994, de 2024.\n§ 1º"),
                           PlaceHow::kExact, "relevante valor social ou moral", 0},
                      // Right before the words, the paragraph changes their context: the quote alone finds them.
                      Case{"ParagraphInsertedRightBefore", "reclusão, de seis a vinte anos", 0,
                           Replaced(kArticle, "Pena -", "Parágrafo novo incluído pela Lei nº 14.994, de 2024.\nPena -"),
                           PlaceHow::kQuoteOnly, "reclusão, de seis a vinte anos", 0},
                      Case{"LinesBrokenElsewhere", "impelido por motivo de relevante valor", 0,
                           Replaced(kArticle, "impelido por motivo de", "impelido\n  por motivo\tde"), PlaceHow::kExact,
                           "impelido\n  por motivo\tde relevante valor", 0},
                      Case{"WordsChanged", "reclusão, de seis a vinte anos", 0,
                           Replaced(kArticle, "de seis a vinte anos", "de doze a trinta anos"), PlaceHow::kUnplaced, "",
                           0},
                      Case{"OneWordOfTheQuoteGone", "relevante valor social ou moral", 0,
                           Replaced(kArticle, "valor social ou moral", "valor social"), PlaceHow::kUnplaced, "", 0},
                      // The same words in two paragraphs: the context tells them apart, before and after changes.
                      Case{"RepeatedQuoteSecond", "o juiz pode reduzir a pena", 1, kArticle, PlaceHow::kExact,
                           "o juiz pode reduzir a pena", 1},
                      Case{"RepeatedQuoteFirst", "o juiz pode reduzir a pena", 0,
                           Replaced(kArticle, "Art. 121.", "Art. 121. (Vide Lei nº 14.994, de 2024)"), PlaceHow::kExact,
                           "o juiz pode reduzir a pena", 0},
                      Case{"RepeatedQuoteContextPartlyChanged", "o juiz pode reduzir a pena", 1,
                           ReplacedLast(kArticle, "de um sexto a um terço.\n", "de um sexto a dois terços.\n"),
                           PlaceHow::kBestContext, "o juiz pode reduzir a pena", 1},
                      Case{"OnlyOccurrenceWithNewContext", "relevante valor social", 0,
                           "§ 1º Crime cometido por relevante valor social: pena menor.", PlaceHow::kQuoteOnly,
                           "relevante valor social", 0},
                      Case{"ArticleEmptied", "reclusão, de seis a vinte anos", 0, "", PlaceHow::kUnplaced, "", 0}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(Placement, TwoOccurrencesWithNothingToTellThemApartStayUnplaced) {
  const std::string text = "A pena é de multa. Outro texto aqui. A pena é de multa. Fim.";
  // NormalizeAnchor builds an anchor straight from quote, before and after. Neither occurrence has
  // this context, so PlaceAnchors must leave it unplaced rather than pick one of the two.
  const HighlightAnchor anchor = NormalizeAnchor("pena é de multa", "xxxx", "yyyy");
  EXPECT_EQ(PlaceOne(text, anchor).how, PlaceHow::kUnplaced);
}

TEST(Placement, AnchorKeepsWholeCharactersOfContextAndTrimsTheQuote) {
  // Four blanks lie between "ção" and "palavra", and the selected range starts on the last two of
  // them and ends right before "é".
  const std::string text = std::string(40, 'x') + "ção  " + "  palavra grifada \n" + "é" + std::string(40, 'y');
  const std::size_t begin = text.find("  palavra");
  const std::size_t end = text.find("é");
  const HighlightAnchor anchor = AnchorFor(text, begin, end);
  EXPECT_EQ(anchor.quote, "palavra grifada");
  // The quote loses its blanks at both ends, and runs of blanks in the context shrink to one. Both
  // contexts come out 32 characters long: 28 + 4 before (34 bytes) and 2 + 30 after (33 bytes).
  EXPECT_EQ(anchor.before, std::string(28, 'x') + "ção ");
  EXPECT_EQ(anchor.after, " é" + std::string(30, 'y'));
  // A selection of blanks only, or past the cap, is no highlight.
  EXPECT_EQ(AnchorFor(text, text.find("  "), text.find("  ") + 2).quote, "");
  // One kMaxQuoteBytes + 10 bytes is past the cap and yields no quote, while exactly
  // kMaxQuoteBytes is kept whole.
  const std::string longText(kMaxQuoteBytes + 10, 'a');
  EXPECT_EQ(AnchorFor(longText, 0, longText.size()).quote, "");
  EXPECT_EQ(AnchorFor(longText, 0, kMaxQuoteBytes).quote.size(), kMaxQuoteBytes);
  // A selection that cuts a character in two takes the whole character.
  const std::string accented = "uma ação penal";
  // The begin offset lands on the second byte of the two-byte "ç" and is moved back to its first
  // byte.
  EXPECT_EQ(AnchorFor(accented, accented.find("ç") + 1, accented.find(" penal")).quote, "ção");
}

TEST(Placement, EveryHighlightOfAnArticleIsAnsweredInOrder) {
  const HighlightAnchor a = Anchor(kArticle, "Matar alguém");
  // An anchor with empty context whose words are not in the article.
  const HighlightAnchor b = NormalizeAnchor("palavras que não existem", "", "");
  const HighlightAnchor c = Anchor(kArticle, "paga ou promessa");
  // The results keep the input order and ids, and an anchor that cannot be placed still gets its
  // entry.
  const std::vector<Placement> placed = PlaceAnchors(kArticle, {{1, &a}, {2, &b}, {3, &c}});
  ASSERT_EQ(placed.size(), 3u);
  EXPECT_EQ(placed[0].id, 1);
  EXPECT_TRUE(placed[0].Placed());
  EXPECT_EQ(placed[1].id, 2);
  EXPECT_FALSE(placed[1].Placed());
  EXPECT_EQ(placed[2].id, 3);
  EXPECT_EQ(kArticle.substr(placed[2].begin, placed[2].end - placed[2].begin), "paga ou promessa");
}

TEST(Placement, SelfOverlappingQuoteInARunOfTheSameByte) {
  // Every place of "aaa" overlaps the next; the context still picks one.
  const std::string text = std::string(1000, 'a') + "b" + std::string(1000, 'a');
  // Bytes 995 to 998 are "aaa". The context after them runs over the "b" at byte 1000, so 995 is
  // the only start where the following bytes match.
  const HighlightAnchor anchor = AnchorFor(text, 995, 998);
  const Placement placed = PlaceOne(text, anchor);
  EXPECT_EQ(placed.how, PlaceHow::kExact);
  EXPECT_EQ(placed.begin, 995u);
}

TEST(Placement, Utf16OffsetsCountSurrogatePairs) {
  // "ação" is 6 bytes but 4 UTF-16 units, and the four-byte character takes two units, a surrogate
  // pair.
  const std::string text = "ação \xF0\x9F\x93\x9C fim";  // a scroll, outside the BMP
  EXPECT_EQ(Utf16Offset(text, 0), 0u);
  EXPECT_EQ(Utf16Offset(text, text.find(" ")), 4u);
  // The offset of " fim" is 11 bytes, which is 4 + 1 + 2 = 7 units.
  EXPECT_EQ(Utf16Offset(text, text.find(" fim")), 7u);
  // An offset past the end counts the whole text, 7 + 4 = 11 units.
  EXPECT_EQ(Utf16Offset(text, text.size() + 5), 11u);
}

}  // namespace
}  // namespace qv::notes
