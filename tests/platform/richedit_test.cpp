/*
 * Exercises the RTF reader and writer and the RichText wrapper built on them. ReadRtf turns a
 * string into a Document of paragraphs made of formatted runs, and WriteRtf turns it back, so many
 * tests check that reading what was written gives an equal Document. RichText adds a Windows-1252
 * line and text view with CRLF breaks, a selection measured in that text, and editing calls. Plain
 * and FormatOf flatten and search a Document for the assertions. The property tests load seeded
 * random RTF and require each batch call to leave exactly what a loop of single calls leaves.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "document.h"
#include "files.h"
#include "random_rtf.h"
#include "rich_text.h"
#include "temp_dir.h"

namespace qv::platform {
namespace {

// The plain text of a document, paragraphs joined by "|", line breaks as "/".
std::u16string Plain(const Document& document) {
  // A break inside a paragraph is stored as '\v' in the run text, and an empty last paragraph
  // shows as a trailing "|", as in "a|b|".
  std::u16string out;
  for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
    if (p > 0) out += u'|';
    for (const Run& run : document.paragraphs[p].runs) {
      for (char16_t unit : run.text) out += unit == u'\v' ? u'/' : unit;
    }
  }
  return out;
}

// The format of the first run holding `text`.
const CharFormat* FormatOf(const Document& document, std::u16string_view text) {
  for (const Paragraph& paragraph : document.paragraphs) {
    for (const Run& run : paragraph.runs) {
      // Returns a pointer into the document, which is good only while that document lives
      // unchanged; text split across two runs is not found, and no match gives nullptr.
      if (run.text.find(text) != std::u16string::npos) return &run.format;
    }
  }
  return nullptr;
}

// The name becomes the test's suffix through the lambda passed to INSTANTIATE_TEST_SUITE_P, so it
// must be a unique identifier.
struct TextCase {
  const char* name;
  const char* rtf;
  std::u16string plain;
};

class ReaderText : public testing::TestWithParam<TextCase> {};

TEST_P(ReaderText, YieldsText) { EXPECT_EQ(Plain(ReadRtf(GetParam().rtf)), GetParam().plain) << GetParam().rtf; }

INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderText,
    testing::Values(
        TextCase{"PlainWords", R"({\rtf1 Hello world})", u"Hello world"},
        TextCase{"ParagraphLineTabPageSection", R"({\rtf1 a\par b\line c\tab d\page e\sect f})", u"a|b/c\td|e|f"},
        TextCase{"EscapedNewlineIsParagraph", "{\\rtf1 a\\\nb}", u"a|b"},
        TextCase{"RawLineEndsIgnored", "{\\rtf1 no\r\nbreak}", u"nobreak"},
        TextCase{"ControlSymbols", R"({\rtf1 \\ \{ \} \~x\-y\_z})", u"\\ { } \u00A0x\u00ADy\u2011z"},
        TextCase{"HexBytesIn1252", R"({\rtf1 a\'e7\'e3o \'80\'96})", u"a\u00E7\u00E3o \u20AC\u2013"},
        TextCase{"UnicodeWithFallback", R"({\rtf1 \u231?\u-3913?x})", u"\u00E7\uF0B7x"},
        TextCase{"UnicodeSkipCount", R"({\rtf1\uc2 \u8364XYz\uc0 \u8364 z})", u"\u20ACz\u20ACz"},
        TextCase{"UnicodeSkipsFollowingHex", R"({\rtf1 \u8364\'80z})", u"\u20ACz"},
        TextCase{"UnicodeSkipEndsWithGroup", R"({\rtf1 {\u8364}z})", u"\u20ACz"},
        TextCase{"SurrogatePair", R"({\rtf1 \u55357?\u56832?})", u"\U0001F600"},
        TextCase{"IgnorableDestinationsSkipped", R"({\rtf1 a{\*\unknown hidden}b{\*\bkmkstart x}c})", u"abc"},
        TextCase{"InfoAndStylesheetSkipped", R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}x})", u"x"},
        TextCase{"HeadersAndFootersSkipped", R"({\rtf1{\header h}{\footer f}{\headerl h}{\footerr f}x})", u"x"},
        TextCase{"PictureAndObjectSkipped", R"({\rtf1 a{\pict\pngblip 89504e47}b{\object{\objdata 0102}{\result r}}c})",
                 u"abc"},
        TextCase{"HyperlinkFieldShowsResult", R"({\rtf1 see {\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}} now})",
                 u"see link now"},
        TextCase{"FieldWithoutStarShowsResult", R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 1}}})", u"1"},
        TextCase{"BinaryDataSkipped", "{\\rtf1 a{\\pict\\bin4 }{}\\}b}", u"ab"},
        TextCase{"BinaryPastTheEnd", R"({\rtf1 a\bin99999b})", u"a"},
        TextCase{"UnknownWordsIgnored", R"({\rtf1 \foo\bar12 x\zzz-4 y})", u"xy"},
        TextCase{"TypographicSymbols", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
                 u"\u2014\u2013\u2022\u2018\u2019\u201C\u201D"},
        TextCase{"RawTab", "{\\rtf1 a\tb}", u"a\tb"},
        TextCase{"TableCellsAndRows", R"({\rtf1 \trowd\cellx100 a\cell b\cell\row c})", u"a\tb\t|c"},
        TextCase{"ListNumberText", R"({\rtf1 {\pntext 1.\tab}item})", u"1.\titem"},
        TextCase{"ControlCharactersDropped", R"({\rtf1 a\'01\'0b\'0d\u10?b})", u"ab"},
        TextCase{"TextAfterTheEndIgnored", R"({\rtf1 a}trailing})", u"a"},
        TextCase{"GroupClosedEarlyEndsTheDocument", R"({\rtf1 {\b bold}} more})", u"bold"},
        TextCase{"TruncatedHex", R"({\rtf1 a\'zzb\'4)", u"azzb4"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(Reader, TextNotStartingAsRtfIsPlainText) {
  // Input not starting with the RTF header is plain 1252 text in which each of CRLF, CR and LF
  // ends a paragraph; byte 0xEA becomes U+00EA.
  EXPECT_EQ(Plain(ReadRtf("linha 1\r\nlinha\t2\rtr\xEAs\nfim")), u"linha 1|linha\t2|tr\u00EAs|fim");
  // One leading space is enough for the input not to count as RTF.
  EXPECT_EQ(Plain(ReadRtf(" {\\rtf1 x}")), u" {\\rtf1 x}");
}

TEST(Reader, CharacterFormats) {
  // \deff1 makes Arial the default font, and with no \fs the size is 24, so "plain" expects Arial
  // at 24 with no styles or colour.
  const Document document = ReadRtf(
      R"({\rtf1\ansi\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fcharset0 Arial;}{\f2\fnil\fcharset0 Sans S\'e9rif;}})"
      R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;})"
      R"(plain {\b bold} {\i ital} {\ul under\ulnone  not}{\uldb dbl}{\strike gone\strike0  back})"
      R"({\f0\fs28 times}{\f2 accent}{\f9 missing}{\cf1 red}{\cf2\b green}{\cf7 nocolor}{\b\i\plain reset})"
      R"(\b yes\b0  nope})");
  const CharFormat* plain = FormatOf(document, u"plain");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(document.FontName(*plain), "Arial");
  EXPECT_EQ(plain->size, 24);
  EXPECT_EQ(plain->styles, FontStyles{});
  EXPECT_FALSE(plain->color.has_value());

  struct Expect {
    std::u16string text;
    FontStyles styles;
  };
  const std::vector<Expect> styles = {
      {u"bold", {true, false, false, false}},
      {u"ital", {false, true, false, false}},
      {u"under", {false, false, true, false}},
      {u" not", {}},
      {u"dbl", {false, false, true, false}},
      {u"gone", {false, false, false, true}},
      {u" back", {}},
      {u"reset", {}},
      {u"yes", {true, false, false, false}},
      {u" nope", {}},
  };
  for (const Expect& expect : styles) {
    const CharFormat* format = FormatOf(document, expect.text);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->styles, expect.styles) << std::string(expect.text.begin(), expect.text.end());
  }
  EXPECT_EQ(document.FontName(*FormatOf(document, u"times")), "Times New Roman");
  EXPECT_EQ(FormatOf(document, u"times")->size, 28);
  // The \'e9 in the font name is decoded from 1252 and the name is kept as UTF-8, hence the bytes
  // C3 A9.
  EXPECT_EQ(document.FontName(*FormatOf(document, u"accent")), "Sans S\xC3\xA9rif");
  // \f9 is not in the table, so the run falls back to the \deff font.
  EXPECT_EQ(document.FontName(*FormatOf(document, u"missing")), "Arial");
  EXPECT_EQ(FormatOf(document, u"red")->color, (Rgb{255, 0, 0}));
  EXPECT_EQ(FormatOf(document, u"green")->color, kGreen);
  EXPECT_TRUE(FormatOf(document, u"green")->styles.bold);
  // \cf7 points past the two-entry colour table and leaves the run with no colour.
  EXPECT_FALSE(FormatOf(document, u"nocolor")->color.has_value());
}

TEST(Reader, FontTableWithoutGroupsAndAbsurdSizes) {
  // Without groups, the font table entries are split only by their ';'. Sizes: the huge negative
  // \fs and \fs0 both give the default 24, and the huge positive one gives 3276.
  const Document document = ReadRtf(
      R"({\rtf1{\fonttbl\f0\fswiss Helvetica;\f1\fmodern Courier;}\f1\fs-99999999999 a\fs99999999999 b\fs0 c})");
  EXPECT_EQ(document.FontName(*FormatOf(document, u"a")), "Courier");
  EXPECT_EQ(FormatOf(document, u"a")->size, 24);
  EXPECT_EQ(FormatOf(document, u"b")->size, 3276);
  EXPECT_EQ(FormatOf(document, u"c")->size, 24);
}

// A face name is at most 31 characters; a longer one is cut there, or before a character that
// takes two code units and would be cut in half.
TEST(Reader, FontNamesAreCutToThirtyOneUnits) {
  // The first name is 40 units and is cut to 31. The second has 30 units before a surrogate pair
  // that would fill units 31 and 32, so the pair is dropped and 30 remain. The third is exactly 31
  // and stays whole.
  const std::string longName(40, 'N');
  const std::string pairAtCut = std::string(30, 'P') + "\\u55357?\\u56832?tail";
  const Document document = ReadRtf("{\\rtf1{\\fonttbl{\\f0 " + longName + ";}{\\f1 " + pairAtCut + ";}{\\f2 " +
                                    std::string(31, 'E') + ";}}\\f0 a\\f1 b\\f2 c}");
  EXPECT_EQ(document.FontName(*FormatOf(document, u"a")), std::string(31, 'N'));
  EXPECT_EQ(document.FontName(*FormatOf(document, u"b")), std::string(30, 'P'));
  EXPECT_EQ(document.FontName(*FormatOf(document, u"c")), std::string(31, 'E'));
  // The cut names must also survive being written and read again.
  EXPECT_EQ(ReadRtf(WriteRtf(document)), document);
}

// A name the size of the whole input and many runs: the table holds the name once.
TEST(Reader, RunsShareOneFontName) {
  // The two names differ only after unit 31, so once cut they are the same name.
  std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 " + std::string(100'000, 'A') + ";}{\\f1 " + std::string(100'000, 'A') + "B;}}";
  for (int i = 0; i < 1000; ++i) rtf += "\\f0\\b a\\f1\\b0 a";
  const Document document = ReadRtf(rtf + "}");
  // Entry 0 of the table is the empty name, and the one shared cut name follows it.
  EXPECT_EQ(document.fonts, (std::vector<std::string>{"", std::string(31, 'A')}));
  // Every "a" switches bold, so no two neighbouring runs have the same format and none are joined:
  // 2 runs × 1000 rounds.
  ASSERT_EQ(document.paragraphs[0].runs.size(), 2000u);
  for (const platform::Run& run : document.paragraphs[0].runs)
    EXPECT_EQ(document.FontName(run.format), std::string(31, 'A'));
}

// Thousands of fonts and colours, each run with its own: the writer numbers them in order of
// first use and the reader finds each again.
TEST(Writer, ManyFontsAndColoursRoundTrip) {
  std::string rtf = "{\\rtf1{\\fonttbl";
  // RTF font numbers run downwards from 3000 while the names run upwards, so a font's number and
  // its table position differ.
  for (int i = 0; i < 3000; ++i) rtf += "{\\f" + std::to_string(3000 - i) + " F" + std::to_string(i) + ";}";
  rtf += "}{\\colortbl;";
  // Colour i has red i % 256 and green i / 256, so each of the 3000 entries differs.
  for (int i = 0; i < 3000; ++i) rtf += "\\red" + std::to_string(i % 256) + "\\green" + std::to_string(i / 256) + ";";
  rtf += "}";
  for (int i = 0; i < 3000; ++i) rtf += "\\f" + std::to_string(3000 - i) + "\\cf" + std::to_string(i + 1) + " x";
  const Document document = ReadRtf(rtf + "}");
  const std::vector<platform::Run>& runs = document.paragraphs.at(0).runs;
  ASSERT_EQ(runs.size(), 3000u);
  // The last run uses \f1, named F2999, and \cf3000, the colour for i = 2999: red 2999 % 256 =
  // 183, green 2999 / 256 = 11.
  EXPECT_EQ(document.FontName(runs[2999].format), "F2999");
  EXPECT_EQ(runs[2999].format.color, (Rgb{2999 % 256, 2999 / 256, 0}));
  const std::string written = WriteRtf(document);
  // The last run's font is the 3000th met, so counting from \f0 it is written as \f2999.
  EXPECT_NE(written.find("{\\f2999\\fnil\\fcharset0 F2999;}"), std::string::npos);
  EXPECT_EQ(ReadRtf(written), document);
}

TEST(Reader, ParagraphFormats) {
  const Document document =
      ReadRtf(R"({\rtf1\pard\qc\li720\ri360\fi-240\sb120\sa60 centred\par\pard\qr right\par\pard\qj just\par)"
              R"(\ql\li99999999 left\par{\pard\qc inner\par}after\par\pard\sb-5 last})");
  ASSERT_EQ(document.paragraphs.size(), 7u);
  const ParagraphFormat& first = document.paragraphs[0].format;
  EXPECT_EQ(first.alignment, Alignment::kCenter);
  EXPECT_EQ(first.leftIndent, 720);
  EXPECT_EQ(first.rightIndent, 360);
  EXPECT_EQ(first.firstLineIndent, -240);
  EXPECT_EQ(first.spaceBefore, 120);
  EXPECT_EQ(first.spaceAfter, 60);
  EXPECT_EQ(document.paragraphs[1].format.alignment, Alignment::kRight);
  EXPECT_EQ(document.paragraphs[2].format.alignment, Alignment::kJustify);
  EXPECT_EQ(document.paragraphs[3].format.alignment, Alignment::kLeft);
  EXPECT_EQ(document.paragraphs[3].format.leftIndent, 31680);
  // "inner" has its own \pard\qc inside a group.
  EXPECT_EQ(document.paragraphs[4].format.alignment, Alignment::kCenter);
  // The group's end brings back the paragraph format from before it.
  EXPECT_EQ(document.paragraphs[5].format.alignment, Alignment::kLeft);
  // The indent set at paragraph 3 outlives the group as well.
  EXPECT_EQ(document.paragraphs[5].format.leftIndent, 31680);
  EXPECT_EQ(document.paragraphs[6].format.spaceBefore, 0);
}

TEST(Reader, ErrorDocumentIsBoldFourteenPoints) {
  // The header's \fs20 is overridden by the later \fs28.
  const std::string header =
      R"({\rtf1\ansi\ansicpg1252\deff0{\fonttbl{\f0\fswiss\fcharset0 Arial;}}\viewkind4\uc1\pard\f0\fs20 )";
  const Document document = ReadRtf(header + "\\f0\\fs28\\b Erro no arquivo de dados\\b0}");
  ASSERT_EQ(document.paragraphs.size(), 1u);
  // The \b0 just before the closing brace starts no empty run, so a single run remains.
  ASSERT_EQ(document.paragraphs[0].runs.size(), 1u);
  const platform::Run& run = document.paragraphs[0].runs[0];
  EXPECT_EQ(run.text, u"Erro no arquivo de dados");
  EXPECT_EQ(run.format.size, 28);
  EXPECT_EQ(run.format.styles, (FontStyles{true, false, false, false}));
  EXPECT_EQ(document.FontName(run.format), "Arial");
}

// Input that would trip a careless reader; each must load without a crash, hang or leak.
TEST(Reader, TakesAnything) {
  // 10,000 nested groups each push a state; the bold set at the deepest level must end when the
  // groups close.
  const std::string deep = "{\\rtf1 " + std::string(10000, '{') + "\\b deep" + std::string(10000, '}') + " out}";
  const Document nested = ReadRtf(deep);
  EXPECT_EQ(Plain(nested), u"deep out");
  EXPECT_TRUE(FormatOf(nested, u"deep")->styles.bold);
  EXPECT_FALSE(FormatOf(nested, u" out")->styles.bold);

  // 200,000 groups that never close, with the text still read.
  const std::string deeper = "{\\rtf1 " + std::string(200000, '{') + "x";
  EXPECT_EQ(Plain(ReadRtf(deeper)), u"x");

  // Inputs cut off mid-word, mid-escape or mid-destination, with out-of-range numbers, stray
  // closing braces or an embedded NUL.
  const std::vector<std::string> inputs = {
      "{\\rtf1",
      "{\\rtf1 abc",
      "{\\rtf1 a}}}}}}}}}",
      "{\\rtf1 \\",
      "{\\rtf1 \\'",
      "{\\rtf1 \\'4",
      "{\\rtf1 \\u",
      "{\\rtf1 \\u-",
      "{\\rtf1 \\u99999999999999999999x",
      "{\\rtf1 \\uc99999999999 \\u65 abc",
      "{\\rtf1 \\bin",
      "{\\rtf1 \\bin-5 x}",
      "{\\rtf1 \\bin99999999999999999999",
      std::string("{\\rtf1 a\0b}", 11),
      "{\\rtf1 {\\colortbl;\\red999\\green-4\\blue1;}\\cf99999 x\\cf-3 y}",
      "{\\rtf1 {\\fonttbl{\\f-5 Neg;}}\\f-5 x\\f2147483647 y}",
      "{\\rtf1 {\\fonttbl{\\f0 Unterminated}}\\f0 x}",
      "{\\rtf1 " + std::string(100, 'a') + std::string(300, 'z') + "99999999999999999999999 x}",
      "{\\rtf1 {\\*",
      "{\\rtf1 {\\fonttbl{\\f0 A\\u",
  };
  for (const std::string& input : inputs) {
    const Document document = ReadRtf(input);
    EXPECT_FALSE(document.paragraphs.empty());
    // Whatever is read must write and read back to an equal Document.
    EXPECT_EQ(ReadRtf(WriteRtf(document)), document) << input;
  }
  // An embedded NUL in a string is dropped here, unlike the file loader below, which stops at it.
  EXPECT_EQ(Plain(ReadRtf(std::string("{\\rtf1 a\0b}", 11))), u"ab");
  EXPECT_EQ(Plain(ReadRtf("{\\rtf1 \\uc99999999999 \\u65 abc")), u"A");
  // Negative and out-of-range font numbers still keep their text.
  EXPECT_EQ(Plain(ReadRtf("{\\rtf1 {\\fonttbl{\\f-5 Neg;}}\\f-5 x\\f2147483647 y}")), u"xy");
  const Document unterminated = ReadRtf("{\\rtf1 {\\fonttbl{\\f0 Unterminated}}\\f0 x}");
  // A font name missing its ';' is still taken up to the group's end.
  EXPECT_EQ(unterminated.FontName(*FormatOf(unterminated, u"x")), "Unterminated");
}

Document Sample() {
  Document document;
  // A default Document already holds one paragraph, so it is cleared before the four built here
  // are added.
  document.paragraphs.clear();
  // Entry 0 is the empty name; entry 3 is UTF-8 with characters outside ASCII.
  document.fonts = {"", "Times New Roman", "Arial", "Sans S\xC3\xA9rif \xE2\x82\xAC"};
  Paragraph first;
  first.format = {Alignment::kCenter, 720, -360, 240, 120, 60};
  // Braces and backslash in the text must be escaped by the writer; CharFormat is given as {font
  // index, size, styles, colour, background}.
  first.runs.push_back({u"T\u00EDtulo {com} \\ chaves", {1, 32, {true, false, false, false}, {}, {}}});
  // Mixes a 1252 character (the euro), characters outside 1252, and a code point that needs a
  // surrogate pair.
  first.runs.push_back({u" \u20AC\u2011\u0394\U0001F600", {2, 20, {false, true, true, true}, kGreen, {}}});
  document.paragraphs.push_back(first);
  Paragraph second;
  second.format.alignment = Alignment::kJustify;
  // Holds a line break as '\v', a tab, a no-break space and a soft hyphen.
  second.runs.push_back({u"one\vtwo\tthree\u00A0\u00AD;", {0, 24, {}, Rgb{1, 2, 3}, {}}});
  second.runs.push_back({u" 12 digits", {3, 1, {}, {}, {}}});
  document.paragraphs.push_back(second);
  // An empty paragraph in the middle must survive the round trip.
  document.paragraphs.push_back(Paragraph{});
  Paragraph last;
  last.format.alignment = Alignment::kRight;
  // 31680 is the largest indent the reader keeps, so the writer must give it back unchanged.
  last.format.spaceAfter = 31680;
  document.paragraphs.push_back(last);
  return document;
}

TEST(Writer, CharactersAsRtfWritesThem) {
  // Code points above 0x7FFF are written as signed 16-bit numbers: 0x8000 becomes -32768 and
  // 0xFFFD becomes 65533 - 65536 = -3. U+1F600 is written as the surrogates 55357 and 56832, each
  // minus 65536.
  const std::pair<char32_t, const char*> unicode[] = {
      {0x394, "\\u916?"}, {0x7FFF, "\\u32767?"}, {0x8000, "\\u-32768?"},           {0x2011, "\\u8209?"},
      {0xFFFD, "\\u-3?"}, {0xFFFF, "\\u-1?"},    {0x1F600, "\\u-10179?\\u-8704?"},  // above U+7FFF as the signed
                                                                                    // number, in two surrogates
  };
  for (const auto& [codePoint, written] : unicode) {
    std::string out;
    AppendRtfUnicode(out, codePoint);
    EXPECT_EQ(out, written) << static_cast<unsigned>(codePoint);
    std::u16string units;
    // UTF-16 by hand: 0x1F600 - 0x10000 = 0xF600; the high unit is 0xD800 + 0x3D = 0xD83D, and the
    // low unit is 0xDC00 + 0x200 = 0xDE00.
    if (codePoint > 0xFFFF) {
      units = {static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)),
               static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF))};
    } else {
      units = {static_cast<char16_t>(codePoint)};
    }
    EXPECT_EQ(ReadRtf("{\\rtf1 " + out + "}").paragraphs[0].runs[0].text, units);
  }
  // Bytes are written as two lowercase hex digits, with a leading zero for 0x0A.
  for (const auto& [byte, written] :
       {std::pair<unsigned char, const char*>{0xE7, "\\'e7"}, {0x80, "\\'80"}, {0x0A, "\\'0a"}}) {
    std::string out;
    AppendRtfByte(out, byte);
    EXPECT_EQ(out, written);
  }
}

TEST(Writer, RoundTripIsExact) {
  const Document document = Sample();
  const std::string rtf = WriteRtf(document);
  EXPECT_EQ(ReadRtf(rtf), document);
  // The empty document must round-trip too.
  EXPECT_EQ(ReadRtf(WriteRtf(Document{})), Document{});
}

TEST(Writer, WritesCodePageEscapesAndTables) {
  const std::string rtf = WriteRtf(Sample());
  // The output must start with this header; rfind from position 0 is a prefix test.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252", 0), 0u);
  // Sample's fonts[1] is written as \f0.
  EXPECT_NE(rtf.find("{\\fonttbl{\\f0\\fnil\\fcharset0 Times New Roman;}"), std::string::npos);
  // The colour table has the empty auto entry first, then the colours in the order the runs use
  // them.
  EXPECT_NE(rtf.find("{\\colortbl;\\red0\\green128\\blue0;\\red1\\green2\\blue3;}"), std::string::npos);
  EXPECT_NE(rtf.find("T\\'edtulo \\{com\\} \\\\ chaves"), std::string::npos);
  EXPECT_NE(rtf.find("\\'80"), std::string::npos);                // the euro sign is in the code page
  EXPECT_NE(rtf.find("\\u916?"), std::string::npos);              // the Greek delta is not
  EXPECT_NE(rtf.find("\\u-10179?\\u-8704?"), std::string::npos);  // a surrogate pair
  // Every byte written is 7-bit ASCII; anything else has been escaped.
  for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(RichText, LinesAndText) {
  RichText rich;
  rich.LoadFromString(R"({\rtf1 first\par second\line third\par\par fourth\par})");
  // \par and \line both end a line, and the empty paragraph between two \par counts as a line too.
  EXPECT_EQ(rich.LinesCount(), 5);
  const std::vector<std::string> lines = {"first", "second", "third", "", "fourth"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rich.LinesStrings(i), lines[static_cast<std::size_t>(i)]);
  // An index out of range gives an empty string instead of failing.
  EXPECT_EQ(rich.LinesStrings(5), "");
  EXPECT_EQ(rich.LinesStrings(-1), "");
  // Each line in Text ends with CRLF, including the last one before the closing \par.
  EXPECT_EQ(rich.Text(), "first\r\nsecond\r\nthird\r\n\r\nfourth\r\n");
  EXPECT_EQ(rich.TextLength(), static_cast<int>(rich.Text().size()));

  // A trailing \line opens no further line, but text after it does.
  rich.LoadFromString(R"({\rtf1 a\line})");
  EXPECT_EQ(rich.LinesCount(), 1);
  rich.LoadFromString(R"({\rtf1 a\line b})");
  EXPECT_EQ(rich.LinesCount(), 2);
  rich.Clear();
  EXPECT_EQ(rich.LinesCount(), 0);
  EXPECT_EQ(rich.Text(), "");
}

TEST(RichText, StringsAreWindows1252) {
  RichText rich;
  // In the view, ç becomes 0xE7 and the euro 0x80. The delta, the non-breaking hyphen and each of
  // the two surrogate units become '?', which is 7 bytes in all.
  rich.LoadFromString(R"({\rtf1 a\'e7\u8364?\u916?\_\u55357?\u56832?})");
  // As the codec gives them: the non-breaking hyphen (\_) is not in the code page either.
  EXPECT_EQ(rich.LinesStrings(0), "a\xE7\x80????");
  EXPECT_EQ(rich.TextLength(), 7);
}

struct DeleteCase {
  const char* name;
  const char* rtf;
  int index;
  std::u16string after;
};

class LinesDelete : public testing::TestWithParam<DeleteCase> {};

// TextLength must stay equal to the length of Text after the edit.
TEST_P(LinesDelete, RemovesTheLineWithItsBreak) {
  RichText rich;
  rich.LoadFromString(GetParam().rtf);
  rich.LinesDelete(GetParam().index);
  EXPECT_EQ(Plain(rich.document()), GetParam().after);
  EXPECT_EQ(rich.TextLength(), static_cast<int>(rich.Text().size()));
}

// Deleting the last paragraph leaves an empty one ("a|b|"). Deleting the second line of "a\line
// b\par c" removes "b" together with the paragraph break, so "a/" joins "c". Out-of-range indexes
// change nothing.
INSTANTIATE_TEST_SUITE_P(Cases, LinesDelete,
                         testing::Values(DeleteCase{"FirstParagraph", R"({\rtf1 a\par b\par c})", 0, u"b|c"},
                                         DeleteCase{"MiddleParagraph", R"({\rtf1 a\par b\par c})", 1, u"a|c"},
                                         DeleteCase{"LastParagraph", R"({\rtf1 a\par b\par c})", 2, u"a|b|"},
                                         DeleteCase{"LastParagraphEndingInBreak", R"({\rtf1 a\par b\par})", 2, u"a|b|"},
                                         DeleteCase{"FirstLineOfLineBreak", R"({\rtf1 a\line b\par c})", 0, u"b|c"},
                                         DeleteCase{"SecondLineOfLineBreak", R"({\rtf1 a\line b\par c})", 1, u"a/c"},
                                         DeleteCase{"LastLineAfterLineBreak", R"({\rtf1 a\line b})", 1, u"a/"},
                                         DeleteCase{"OnlyLine", R"({\rtf1 only})", 0, u""},
                                         DeleteCase{"IndexPastTheEnd", R"({\rtf1 a\par b})", 7, u"a|b"},
                                         DeleteCase{"NegativeIndex", R"({\rtf1 a\par b})", -1, u"a|b"}),
                         [](const testing::TestParamInfo<DeleteCase>& info) { return std::string(info.param.name); });

TEST(RichText, DeletingAParagraphEndKeepsTheNextParagraphsFormat) {
  RichText rich;
  // The paragraphs are centred and right-aligned so that the survivor's format shows which one was
  // kept.
  rich.LoadFromString(R"({\rtf1\pard\qc a\line b\par\pard\qr c})");
  rich.LinesDelete(1);
  ASSERT_EQ(rich.document().paragraphs.size(), 1u);
  EXPECT_EQ(Plain(rich.document()), u"a/c");
  // The joined paragraph takes the format of the paragraph whose break came after the deleted
  // line.
  EXPECT_EQ(rich.document().paragraphs[0].format.alignment, Alignment::kRight);
}

// Selections are measured in Text, where each break is the two bytes CRLF.
TEST(RichText, SelectionFormatsCountBreaksAsTwo) {
  RichText rich;
  rich.LoadFromString(R"({\rtf1 {\i\ul Lei} das\line {\strike leis}\par nova lei})");
  const std::string text = rich.Text();
  ASSERT_EQ(text, "Lei das\r\nleis\r\nnova lei");
  // In "Lei das\r\nleis\r\nnova lei", offset 9 is the "lei" of "leis" (after the CRLF at 7 and 8),
  // and offset 20 is the last "lei".
  for (const int start : {0, 9, 20}) {
    rich.SetSelStart(start);
    rich.SetSelLength(3);
    EXPECT_EQ(rich.SelStart(), start);
    EXPECT_EQ(rich.SelLength(), 3);
    rich.SetSelStyle(FontStyles{true, false, false, false});
    rich.SetSelColor(kGreen);
  }
  const Document& document = rich.document();
  // SetSelStyle replaces the styles: the italic and underline of "Lei" and the strike of "lei" are
  // gone in the marked runs.
  const CharFormat marked{0, 24, {true, false, false, false}, kGreen, {}};
  ASSERT_EQ(document.paragraphs.size(), 2u);
  const std::vector<platform::Run>& first = document.paragraphs[0].runs;
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(first[0], (platform::Run{u"Lei", marked}));
  EXPECT_EQ(first[1].text, u" das\v");
  EXPECT_EQ(first[2], (platform::Run{u"lei", marked}));
  // Only the unselected "s" of "leis" keeps the strike.
  EXPECT_EQ(first[3], (platform::Run{u"s", {0, 24, {false, false, false, true}, {}, {}}}));
  const std::vector<platform::Run>& second = document.paragraphs[1].runs;
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0].text, u"nova ");
  EXPECT_EQ(second[1], (platform::Run{u"lei", marked}));
  // Formatting never changes the text.
  EXPECT_EQ(rich.Text(), text);

  // Marks survive the trip through RTF.
  RichText again;
  again.LoadFromString(rich.SaveToString());
  EXPECT_EQ(again.document(), document);
}

TEST(RichText, SelectionSpansParagraphsAndIsClamped) {
  RichText rich;
  rich.LoadFromString(R"({\rtf1 ab\par cd})");
  rich.SetSelStart(1);
  // "ab\r\ncd" has 6 bytes, so from offset 1 the length is clamped to 6 - 1 = 5.
  rich.SetSelLength(100);
  EXPECT_EQ(rich.SelLength(), 5);
  rich.SetSelStyle(FontStyles{false, true, false, false});
  // The selection starts inside "ab", so that run is split into "a" and "b".
  EXPECT_EQ(rich.document().paragraphs[0].runs.size(), 2u);
  EXPECT_EQ(rich.document().paragraphs[1].runs.size(), 1u);
  EXPECT_TRUE(rich.document().paragraphs[1].runs[0].format.styles.italic);
  EXPECT_TRUE(rich.SelFormat().styles.italic);

  rich.SetSelStart(-4);
  EXPECT_EQ(rich.SelStart(), 0);
  rich.SetSelStart(99);
  // A start past the end clamps to the text length, 6, after which any length clamps to 0.
  EXPECT_EQ(rich.SelStart(), 6);
  rich.SetSelLength(3);
  EXPECT_EQ(rich.SelLength(), 0);
  rich.SetSelStyle(FontStyles{true, true, true, true});  // nothing selected: nothing changes
  EXPECT_FALSE(rich.document().paragraphs[1].runs[0].format.styles.bold);
}

// Random documents and random ranges (unsorted, overlapping, touching, clamped): marking them
// all at once leaves the same document and selection as selecting and formatting each in turn.
TEST(RichText, RangesFormattedAtOnceAsOneByOne) {
  // A fixed seed, so a failing round can be repeated.
  std::mt19937 random(20261214);
  for (int round = 0; round < 400; ++round) {
    RichText slow;
    slow.LoadFromString(test::RandomRtf(random, 1 + round % 80));
    RichText fast = slow;
    const int length = slow.TextLength();
    // Starts range from before the start to past the end, and lengths include -1. Every third
    // round, lengths can span the whole text.
    std::uniform_int_distribution<int> start(-2, length + 2);
    std::uniform_int_distribution<int> size(-1, round % 3 == 0 ? length : 6);
    // Between 0 and 15 ranges per round.
    std::vector<TextRange> ranges(random() % 16);
    for (TextRange& range : ranges) range = {start(random), size(random)};
    // Half the rounds sort the ranges by start, and the other half leave them in random order.
    if (round % 2 == 0) std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.start < b.start; });
    const FontStyles styles{(random() & 1) != 0, (random() & 2) != 0, (random() & 4) != 0, false};
    // Every fourth round, the colour is nullopt, which clears any colour.
    const std::optional<Rgb> color = round % 4 == 3 ? std::nullopt : std::optional<Rgb>(kGreen);

    for (const TextRange& range : ranges) {
      slow.SetSelStart(range.start);
      slow.SetSelLength(range.length);
      slow.SetSelStyle(styles);
      slow.SetSelColor(color);
    }
    fast.SetRangesStyleAndColor(ranges, styles, color);
    ASSERT_EQ(fast.document(), slow.document()) << "round " << round;
    // The batch call must also leave the selection where the loop of single calls leaves it.
    EXPECT_EQ(fast.SelStart(), slow.SelStart());
    EXPECT_EQ(fast.SelLength(), slow.SelLength());
    EXPECT_EQ(fast.Text(), slow.Text());
  }
}

// A background goes over the words given, keeps their style and colour, and comes back from the
// RTF written (a colour-table entry of its own, even when a text colour uses the same one).
TEST(RichText, BackgroundOverRangesSurvivesRtf) {
  RichText rich;
  // The text view is "um dois tres\r\nquatro\r\n", with "dois" in bold and colour 1.
  rich.LoadFromString(
      "{\\rtf1{\\colortbl;\\red0\\green128\\blue0;}\\pard um \\b\\cf1 dois\\b0\\cf0  tres\\par quatro\\par}");
  // Offsets 3 to 6 are "dois", and 14 to 16 are the "qua" of "quatro", reached after the CRLF at
  // 12 and 13.
  rich.SetRangesBackground({{3, 4}, {14, 3}}, Rgb{255, 255, 0});
  const Document& document = rich.document();
  ASSERT_NE(FormatOf(document, u"dois"), nullptr);
  EXPECT_EQ(FormatOf(document, u"dois")->background, (Rgb{255, 255, 0}));
  EXPECT_TRUE(FormatOf(document, u"dois")->styles.bold);
  EXPECT_EQ(FormatOf(document, u"dois")->color, (Rgb{0, 128, 0}));
  EXPECT_FALSE(FormatOf(document, u"um")->background.has_value());
  EXPECT_FALSE(FormatOf(document, u"tres")->background.has_value());
  // The range ends inside "quatro", so that run is split and only "qua" gets the background.
  EXPECT_EQ(FormatOf(document, u"qua")->background, (Rgb{255, 255, 0}));

  RichText again;
  again.LoadFromString(rich.SaveToString());
  EXPECT_EQ(again.document(), rich.document());
  // nullopt over the whole text removes every background.
  rich.SetRangesBackground({{0, rich.TextLength()}}, std::nullopt);
  for (const platform::Paragraph& paragraph : rich.document().paragraphs) {
    for (const platform::Run& run : paragraph.runs) EXPECT_FALSE(run.format.background.has_value());
  }
}

bool Blank(std::string_view line) {
  // Every byte up to 32 counts as blank, so tabs, CR, LF and control bytes do too, and an empty
  // line is blank.
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// Deleting the first lines at once leaves what deleting line 0 that many times leaves, and the
// leading lines are counted as asking each line in turn counts them.
TEST(RichText, FirstLinesDeletedAtOnceAsOneByOne) {
  std::mt19937 random(1914);
  for (int round = 0; round < 400; ++round) {
    RichText slow;
    slow.LoadFromString(test::RandomRtf(random, 1 + round % 80));
    RichText fast = slow;

    // Reference count: ask line by line until the first line that is not blank.
    int blank = 0;
    while (blank < slow.LinesCount() && Blank(slow.LinesStrings(blank))) ++blank;
    EXPECT_EQ(slow.LinesCountLeading(Blank), blank) << "round " << round;
    // A predicate that accepts every line must count them all.
    EXPECT_EQ(slow.LinesCountLeading([](std::string_view) { return true; }), slow.LinesCount());

    // The count runs from -1 to LinesCount() + 1, so negative and too-large counts are covered;
    // the loop does nothing for -1.
    const int count = static_cast<int>(random() % static_cast<unsigned>(slow.LinesCount() + 3)) - 1;
    for (int i = 0; i < count; ++i) slow.LinesDelete(0);
    fast.LinesDeleteFirst(count);
    ASSERT_EQ(fast.document(), slow.document()) << "round " << round;
    EXPECT_EQ(fast.LinesCount(), slow.LinesCount());
    EXPECT_EQ(fast.Text(), slow.Text());
    EXPECT_EQ(fast.TextLength(), static_cast<int>(fast.Text().size()));
  }
}

TEST(RichText, UpperCaseAndSetText) {
  RichText rich;
  // LoadPlainText takes the bytes as 1252 text.
  rich.LoadPlainText("a\xE7\xE3o \xFF\x9A\xF7 lei\r\nx");
  rich.UpperCase();
  // The upper-casing follows 1252: ÿ (0xFF) becomes Ÿ (0x9F), š (0x9A) becomes Š (0x8A), and ÷
  // (0xF7) has no case and stays.
  EXPECT_EQ(rich.Text(), "A\xC7\xC3O \x9F\x8A\xF7 LEI\r\nX");

  rich.LoadFromString(R"({\rtf1\pard\qc{\b old}})");
  // SetText replaces the text but keeps the existing formats.
  rich.SetText("new\r\ntext");
  EXPECT_EQ(rich.Text(), "new\r\ntext");
  // The paragraph after the CRLF still carries the old bold and centring.
  EXPECT_TRUE(rich.document().paragraphs[1].runs[0].format.styles.bold);
  EXPECT_EQ(rich.document().paragraphs[1].format.alignment, Alignment::kCenter);
}

TEST(RichText, SetDocumentTidiesRuns) {
  Document document;
  document.fonts = {"", "Arial"};
  const CharFormat bold{1, 20, {true, false, false, false}, {}, {}};
  // Empty runs are dropped and neighbours with equal formats are joined, so "a" and "b" become
  // "ab".
  document.paragraphs[0].runs = {{u"", {}}, {u"a", bold}, {u"b", bold}, {u"", {}}, {u"c", {}}};
  // A paragraph holding only an empty run ends up with no runs at all.
  document.paragraphs.push_back(Paragraph{{}, {{u"", bold}}});
  RichText rich;
  rich.SetDocument(document);
  ASSERT_EQ(rich.document().paragraphs.size(), 2u);
  EXPECT_EQ(rich.document().paragraphs[0].runs, (std::vector<platform::Run>{{u"ab", bold}, {u"c", {}}}));
  EXPECT_TRUE(rich.document().paragraphs[1].runs.empty());
  // A trailing empty paragraph adds no line, as after a final \par.
  EXPECT_EQ(rich.LinesCount(), 1);
  // Document{{}} comes back equal to a default Document.
  rich.SetDocument(Document{{}});
  EXPECT_EQ(rich.document(), Document{});
}

// A model from elsewhere may name a font twice or point outside its table: runs that show the
// same are joined, and the table names each font once.
TEST(RichText, SetDocumentTidiesTheFontTable) {
  Document document;
  // Entries 0 and 2 name the same font; entry 1 is empty; font 9 and font -1 point outside the
  // table.
  document.fonts = {"Arial", "", "Arial", "Times"};
  document.paragraphs[0].runs = {{u"a", {0, 24, {}, {}, {}}}, {u"b", {2, 24, {}, {}, {}}},  {u"c", {1, 24, {}, {}, {}}},
                                 {u"d", {9, 24, {}, {}, {}}}, {u"e", {-1, 24, {}, {}, {}}}, {u"f", {3, 24, {}, {}, {}}}};
  RichText rich;
  rich.SetDocument(document);
  const Document& tidy = rich.document();
  EXPECT_EQ(tidy.fonts, (std::vector<std::string>{"", "Arial", "Times"}));
  ASSERT_EQ(tidy.paragraphs[0].runs.size(), 3u);
  // "a" and "b" point to the two Arial entries and are joined.
  EXPECT_EQ(tidy.paragraphs[0].runs[0].text, u"ab");
  EXPECT_EQ(tidy.FontName(tidy.paragraphs[0].runs[0].format), "Arial");
  // The empty name and both out-of-range indexes all become font 0, the empty entry, so "c", "d"
  // and "e" are joined.
  EXPECT_EQ(tidy.paragraphs[0].runs[1].text, u"cde");
  EXPECT_EQ(tidy.paragraphs[0].runs[1].format.font, 0);
  EXPECT_EQ(tidy.FontName(tidy.paragraphs[0].runs[2].format), "Times");
  EXPECT_EQ(ReadRtf(WriteRtf(tidy)), tidy);
}

TEST(RichText, FilesLoadAndSave) {
  test::TempDir dir;
  const std::string path = dir.Path() + "topic.rtf";
  RichText rich;
  // Loading a file that does not exist fails.
  EXPECT_FALSE(rich.LoadFromFile(path));
  rich.SetDocument(Sample());
  ASSERT_TRUE(rich.SaveToFile(path));
  RichText loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.document(), Sample());
  // Loading a folder fails and leaves the document already loaded as it was.
  EXPECT_FALSE(loaded.LoadFromFile(dir.Path()));  // a folder
  EXPECT_EQ(loaded.document(), Sample());
  // Saving into a folder that does not exist fails.
  EXPECT_FALSE(rich.SaveToFile(dir.Path() + "missing/topic.rtf"));

  // A zero byte ends the file, as in every other file the program reads.
  ASSERT_TRUE(loaded.LoadFromFile(dir.Write("zero.rtf", std::string("{\\rtf1 a\0b\\par c}", 17))));
  EXPECT_EQ(loaded.Text(), "a");
}

}  // namespace
}  // namespace qv::platform
