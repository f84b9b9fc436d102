#include "topic_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "document.h"
#include "random_rtf.h"
#include "topic_text.h"

namespace qv::datasets {
namespace {

using platform::CharFormat;
using platform::Document;
using platform::FontStyles;
using platform::kGreen;
using platform::RichText;

// The header declares code page 1252 and two fonts, Arial as \f0 at \fs20 (half points, so 10
// points) and Times as \f1; each test appends a body and the closing brace.
const std::string kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Times;}}\\pard\\f0\\fs20 ";

struct TrimCase {
  const char* name;
  std::string body;
  std::string text;
};

class Trim : public testing::TestWithParam<TrimCase> {};

TEST_P(Trim, RemovesOnlyLeadingBlankLines) {
  RichText rich;
  // Text joins paragraphs with "\r\n", so in the first case only the two blank lines before "x"
  // go, and the blank line between "x" and "y" stays.
  PrepareTopic(rich, kHeader + GetParam().body + "}", std::nullopt);
  EXPECT_EQ(rich.Text(), GetParam().text) << GetParam().body;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trim,
    testing::Values(
        TrimCase{"BlankParagraphsAndTabs", "\\par \\par  \\tab \\par x\\par\\par y\\par", "x\r\n\r\ny\r\n"},
        TrimCase{"LineBreaksAndTabsThenCentred", "\\line  \\line\\tab\\par\\pard \\qc Art.\\par \\tab", "Art.\r\n\t"},
        TrimCase{"NoBreakSpaceIsNotBlank", "\\par\\~\\par x", "\xA0\r\nx"},  // the no-break space is not blank
        TrimCase{"OnlyBlanks", "\\par \\par \\tab ", ""}, TrimCase{"OnlyParagraphEnds", "\\par\\par\\par", ""},
        TrimCase{"Empty", "", ""}, TrimCase{"NoBlankLine", "x", "x"}),
    [](const testing::TestParamInfo<TrimCase>& info) { return std::string(info.param.name); });

TEST(Trim, KeepsTheFormatsOfWhatStays) {
  RichText rich;
  // The leading \par is deleted; the italic Times run at \fs28 must keep font, size 28 and italic
  // as its only style.
  PrepareTopic(rich, kHeader + "\\par {\\f1\\fs28\\i T\\'edtulo}\\par}", std::nullopt);
  ASSERT_EQ(rich.document().paragraphs.size(), 2u);
  const platform::Run& run = rich.document().paragraphs[0].runs.at(0);
  EXPECT_EQ(run.text, u"T\u00EDtulo");
  EXPECT_EQ(rich.document().FontName(run.format), "Times");
  EXPECT_EQ(run.format, (CharFormat{run.format.font, 28, {false, true, false, false}, {}, {}}));
}

TEST(Mark, HitsBecomeBoldAloneAndGreenKeepingFontAndSize) {
  RichText rich;
  // "lei" matches regardless of case, including inside "pleito", so five hits appear across runs
  // with italic, underline and strike-out formats.
  PrepareTopic(rich, kHeader + "\\par {\\i\\ul\\f1\\fs28 Lei} das {\\strike leis}: LEI, pleito, lEi}", "lei");
  EXPECT_EQ(rich.Text(), "Lei das leis: LEI, pleito, lEi");
  const std::vector<Range> hits = HighlightRanges(rich.Text(), "lei");
  ASSERT_EQ(hits.size(), 5u);

  // Marked runs lose every other style and keep only bold; the else branch checks that no unmarked
  // run became bold.
  const CharFormat marked{0, 20, {true, false, false, false}, kGreen, {}};
  std::vector<std::u16string> markedTexts;
  for (const platform::Run& run : rich.document().paragraphs.at(0).runs) {
    if (run.format.color == kGreen) {
      markedTexts.push_back(run.text);
      EXPECT_EQ(run.format.styles, marked.styles);
    } else {
      EXPECT_EQ(run.format.styles.bold, false);
    }
  }
  EXPECT_EQ(markedTexts, (std::vector<std::u16string>{u"Lei", u"lei", u"LEI", u"lei", u"lEi"}));
  const platform::Run& first = rich.document().paragraphs[0].runs[0];
  EXPECT_EQ(rich.document().FontName(first.format), "Times");
  EXPECT_EQ(first.format, (CharFormat{first.format.font, 28, {true, false, false, false}, kGreen, {}}));
  // What follows a hit keeps its own format.
  EXPECT_EQ(rich.document().paragraphs[0].runs[3].text, u"s");
  EXPECT_TRUE(rich.document().paragraphs[0].runs[3].format.styles.strikeOut);
}

TEST(Mark, PositionsCountLineBreaksAsTwoAfterTrimming) {
  RichText rich;
  // The two leading paragraph ends go; \line shows in Text as "\r\n" and the paragraph end adds
  // another "\r\n", so hit positions in the second paragraph count both pairs.
  PrepareTopic(rich, kHeader + "\\par\\par a lei\\line\\par b lei}", "LEI");
  ASSERT_EQ(rich.Text(), "a lei\r\n\r\nb lei");
  const auto& paragraphs = rich.document().paragraphs;
  ASSERT_EQ(paragraphs.size(), 2u);
  EXPECT_EQ(paragraphs[0].runs.at(1).text, u"lei");
  EXPECT_EQ(paragraphs[0].runs.at(1).format.color, kGreen);
  // In the document a line break is a run holding "\v", not a new paragraph.
  EXPECT_EQ(paragraphs[0].runs.at(2).text, u"\v");
  EXPECT_EQ(paragraphs[1].runs.at(1).text, u"lei");
  EXPECT_EQ(paragraphs[1].runs.at(1).format.color, kGreen);
}

TEST(Mark, NoHitOrNoSearchChangesNoFormat) {
  const std::string document = kHeader + "{\\b Art. 1\\'ba} {\\i texto}\\par fim}";
  // The reference is the document read straight from the RTF, so neither no word nor an absent
  // word may change a single format.
  const Document loaded = platform::ReadRtf(document);
  for (const std::optional<std::string_view> word :
       {std::optional<std::string_view>(), std::optional<std::string_view>("ausente")}) {
    RichText rich;
    PrepareTopic(rich, document, word);
    EXPECT_EQ(rich.document(), loaded);
  }
}

TEST(Mark, AccentsMatterButCaseDoesNot) {
  RichText rich;
  // The word holds lowercase ç and ã, which match the uppercase forms in "AÇÃO" but not the
  // unaccented "acao".
  PrepareTopic(rich, kHeader + "A\\'c7\\'c3O e acao e a\\'e7\\'e3o}", "a\xE7\xE3o");
  std::vector<std::u16string> marked;
  for (const platform::Run& run : rich.document().paragraphs[0].runs) {
    if (run.format.color == kGreen) marked.push_back(run.text);
  }
  EXPECT_EQ(marked, (std::vector<std::u16string>{u"A\u00C7\u00C3O", u"a\u00E7\u00E3o"}));
}

// Counts bytes up to 32 as blank, so spaces, tabs and empty lines are blank, while 0xA0 is not.
bool Blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Topics that open with random blank lines, line breaks and spaces: the display road gives the
// document that deleting line 0 while it is blank, then marking hit by hit, gives.
TEST(Display, AtOnceAsLineByLineAndHitByHit) {
  std::mt19937 random(1988);
  // \b and \pard\qr change formats but add no text, so the trimmed lines also carry format changes
  // that both ways must handle alike.
  const std::vector<std::string> blanks = {"\\par ", "\\line ", " ", "\\tab ", "\\b  ", "\\pard\\qr "};
  const std::vector<std::string> words = {"a", "lei", "A ", " ", "\xE7"};
  for (int round = 0; round < 300; ++round) {
    std::string body;
    for (int i = static_cast<int>(random() % 12); i > 0; --i) body += blanks[random() % blanks.size()];
    body += test::RandomRtfBody(random, static_cast<int>(random() % 60));
    const std::string document = kHeader + body + "}";
    const std::string& word = words[random() % words.size()];

    RichText slow;
    slow.LoadFromString(document);
    while (slow.LinesCount() > 0 && Blank(slow.LinesStrings(0))) slow.LinesDelete(0);
    RichText fast;
    PrepareTopic(fast, document, std::nullopt);
    ASSERT_EQ(fast.document(), slow.document()) << body;

    // Hits are marked one by one through the selection, so the selection after the last hit is
    // what MarkWord must leave behind too.
    for (const Range& hit : HighlightRanges(slow.Text(), word)) {
      slow.SetSelStart(hit.start);
      slow.SetSelLength(hit.length);
      slow.SetSelStyle(FontStyles{.bold = true});
      slow.SetSelColor(kGreen);
    }
    MarkWord(fast, word);
    ASSERT_EQ(fast.document(), slow.document()) << body << " / " << word;
    EXPECT_EQ(fast.SelStart(), slow.SelStart());
    EXPECT_EQ(fast.SelLength(), slow.SelLength());
  }
}

TEST(Display, ErrorDocumentShowsBoldFourteenPoints) {
  RichText rich;
  // ExtractTopic on empty data gives the error document; the word "erro" then marks "Erro", so its
  // first run turns green while every run stays bold at size 28.
  PrepareTopic(rich, ExtractTopic("", kHeader, "9"), "erro");
  EXPECT_EQ(rich.Text(), "Erro no arquivo de dados");
  for (const platform::Run& run : rich.document().paragraphs.at(0).runs) {
    EXPECT_EQ(run.format.size, 28);
    EXPECT_TRUE(run.format.styles.bold);
  }
  EXPECT_EQ(rich.document().paragraphs[0].runs.at(0).format.color, kGreen);
}

}  // namespace
}  // namespace qv::datasets
