/*
 * Tests ReadLawPage, which turns an HTML page's bytes into text blocks with source line numbers,
 * the detected encoding and a count of struck passages. Fixture pages from disk and inline
 * snippets both go through Read, which fails the test when no page comes back. Listed and Texts
 * flatten the blocks into one comparable value, so a whole page is checked by a single
 * expectation. Two parameterised suites cover block splitting, entities, blanks, ordinals and
 * striking, and encoding detection. Standalone tests cover line numbering, the size cap, nesting
 * depth and crowded tags.
 */
#include "law_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files.h"

namespace qv::datasets {
namespace {

// Loads a named fixture from a subfolder of the fixtures directory set at build time, capped at
// the platform's text-file limit. A missing or unreadable file records a failure and yields an
// empty string, so the calling test goes on and fails on its own expectations instead of crashing.
std::string Fixture(const std::string& name) {
  const std::string path = std::string(QV_FIXTURES_DIR) + "/planalto/" + name;
  const std::optional<platform::FileText> text = platform::ReadFileText(path, platform::kMaxTextFileBytes);
  EXPECT_TRUE(text.has_value()) << path;
  return text ? text->bytes : std::string();
}

// "line: text" per block, the way a failure is easiest to read.
std::vector<std::string> Listed(const LawPage& page) {
  std::vector<std::string> out;
  for (const PageBlock& block : page.blocks) out.push_back(std::to_string(block.line) + ": " + block.text);
  return out;
}

// The blocks' texts parted by '|'.
std::string Texts(const LawPage& page) {
  std::string out;
  // The separator goes before every block but the first, so a page with no blocks gives an empty
  // string, which is what the Empty case compares against.
  for (const PageBlock& block : page.blocks) out += (out.empty() ? "" : "|") + block.text;
  return out;
}

// Wraps ReadLawPage for inputs that must parse. A failure is reported with the reader's own error
// text, and an empty LawPage is returned so the remaining expectations still run.
LawPage Read(std::string_view bytes) {
  LawPageResult result = ReadLawPage(bytes);
  EXPECT_TRUE(result.page.has_value()) << result.error;
  return result.page ? *result.page : LawPage{};
}

// The fixture is declared as Windows-1252, yet every expected text is UTF-8, so the reader
// converts to UTF-8 before building blocks. Each number is the source line where that block's text
// begins.
TEST(LawPage, WindowsPageWithAttributes) {
  const LawPage page = Read(Fixture("pagina-cc.htm"));
  EXPECT_EQ(page.encoding, "Windows-1252");
  // The title and the style of the head give nothing; the struck ordinal sign goes.
  const std::vector<std::string> expected = {
      "21: Art. 1\xC2\xBA Toda pessoa \xC3\xA9 capaz de direitos e deveres na ordem civil.",
      "30: Art. 2\xC2\xBA A personalidade civil da pessoa come\xC3\xA7"
      "a do nascimento com vida; mas a lei p\xC3\xB5"
      "e a salvo, desde a concep\xC3\xA7\xC3\xA3o, os direitos do nascituro.",
      "40: Art. 66. Velar\xC3\xA1 pelas funda\xC3\xA7\xC3\xB5"
      "es o Minist\xC3\xA9rio P\xC3\xBA"
      "blico do Estado onde "
      "situadas.",
      "45: \xC2\xA7 1 Se funcionarem no Distrito Federal ou em Territ\xC3\xB3rio, caber\xC3\xA1 o encargo ao "
      "Minist\xC3\xA9rio P\xC3\xBA"
      "blico do Distrito Federal e Territ\xC3\xB3rios. (Reda\xC3\xA7\xC3\xA3o dada pela Lei "
      "n\xC2\xBA 13.151, de 2015)",
      "59: \xC2\xA7 2\xC2\xBA Se estenderem a atividade por mais de um Estado, caber\xC3\xA1 o encargo, em cada um "
      "deles, ao respectivo Minist\xC3\xA9rio P\xC3\xBA"
      "blico.",
  };
  EXPECT_EQ(Listed(page), expected);
  EXPECT_EQ(page.struckPassages, 1);
}

// No charset is declared, so UTF-8 is chosen only because the bytes decode as valid UTF-8, as in
// the ValidUtf8 and NotUtf8 encoding cases.
TEST(LawPage, Utf8PageWithoutCharset) {
  const LawPage page = Read(Fixture("pagina-cf.htm"));
  EXPECT_EQ(page.encoding, "UTF-8");
  // Line breaks part the heading's lines; three struck versions of the article go; the runs of
  // no-break spaces before the note are one space.
  const std::vector<std::string> expected = {
      "2: Constitui\xC3\xA7\xC3\xA3o",
      "19: Presid\xC3\xAAncia da Rep\xC3\xBA"
      "blica",
      "21: Casa Civil",
      "23: Subchefia para Assuntos Jur\xC3\xAD"
      "dicos",
      "83: Art. 6\xC2\xBA S\xC3\xA3o direitos sociais a educa\xC3\xA7\xC3\xA3o, a sa\xC3\xBA"
      "de, a alimenta\xC3\xA7\xC3\xA3o, o "
      "trabalho, a moradia, o transporte, o lazer, a seguran\xC3\xA7"
      "a, a previd\xC3\xAAncia social, a "
      "prote\xC3\xA7\xC3\xA3o \xC3\xA0 maternidade e \xC3\xA0 inf\xC3\xA2ncia, a assist\xC3\xAAncia aos desamparados, "
      "na "
      "forma desta Constitui\xC3\xA7\xC3\xA3o. (Reda\xC3\xA7\xC3\xA3o dada pela Emenda Constitucional n\xC2\xBA 90, de "
      "2015)",
  };
  EXPECT_EQ(Listed(page), expected);
  EXPECT_EQ(page.struckPassages, 3);
}

// Combining accents written as separate numeric references must come out as single precomposed
// code points, so the expected text holds no combining marks.
TEST(LawPage, DecomposedLettersAreComposed) {
  const LawPage page = Read(Fixture("pagina-cp.htm"));
  ASSERT_EQ(page.blocks.size(), 2u);
  EXPECT_THAT(page.blocks[0].text, testing::StartsWith("II \xE2\x80\x93 "));  // &#x2013;
  // The page writes "feminici&#x301;dio e&#x301;".
  EXPECT_THAT(page.blocks[1].text, testing::StartsWith("\xC2\xA7 2\xC2\xBA A pena do feminic\xC3\xAD"
                                                       "dio \xC3\xA9 aumentada de 1/3"));
  EXPECT_EQ(page.blocks[1].line, 12);
}

// One inline HTML case. blocks is compared with Texts of the page, and struck with struckPassages,
// which defaults to zero when a case leaves it out.
struct BlockCase {
  const char* name;
  std::string html;
  std::string blocks;  // texts parted by '|'
  int struck = 0;
};

class LawPageBlocks : public testing::TestWithParam<BlockCase> {};

TEST_P(LawPageBlocks, Reads) {
  const LawPage page = Read(GetParam().html);
  EXPECT_EQ(Texts(page), GetParam().blocks);
  EXPECT_EQ(page.struckPassages, GetParam().struck);
}

// Worked example, StruckByTag: strike, s, del and an uppercase S each drop their content, and the
// s nested inside strike is not counted again, giving "a d f" and 3. In StruckByStyle,
// line-through counts in any letter case and with spaces around the colon, while underline and a
// colour value do not strike. In ZeroByte, the explicit length 10 keeps the embedded NUL in the
// string, and the reader turns it into a space. A sup holding o or a after a digit becomes an
// ordinal sign; elsewhere it stays plain text.
INSTANTIATE_TEST_SUITE_P(
    Cases, LawPageBlocks,
    testing::Values(
        BlockCase{"ScriptStyleComment",
                  "<p>a <script>var s = '<p>b</p>';</script>c<!-- d <p>e</p> --><style>p { x: '<p>' }</style> f</p>",
                  "a c f"},
        BlockCase{"Head", "<html><head><title>T\xC3\xADtulo</title><meta charset=utf-8></head><body><p>x</p></body>",
                  "x"},
        BlockCase{"Entities", "<p>&eacute;&#231;&#xE7;&Ccedil;&nbsp;&#x2013;&amp;&lt;&ordm;&quot;</p>",
                  "\xC3\xA9\xC3\xA7\xC3\xA7\xC3\x87 \xE2\x80\x93&<\xC2\xBA\""},
        BlockCase{"UnknownEntityStays", "<p>a &naoexiste; b</p>", "a &naoexiste; b"},
        BlockCase{"StruckByTag", "<p>a <strike>b <s>c</s></strike> d <del>e</del> f <S>g</S></p>", "a d f", 3},
        BlockCase{"StruckByStyle",
                  "<p>a <span style=\"COLOR: red; TEXT-DECORATION : Line-Through\">b</span> c "
                  "<font style='text-decoration-line:line-through'>d</font></p>"
                  "<p style=\"text-decoration: underline\">e</p><p style=\"color: line-through\">f</p>",
                  "a c|e|f", 2},
        BlockCase{"StruckParagraph", "<p>a</p><p style='text-decoration: line-through'>b<br>c</p><p>d</p>", "a|d", 1},
        BlockCase{"StruckBreakDoesNotPart", "<p>Art. 5 <strike>antigo<br></strike>novo</p>", "Art. 5 novo", 1},
        BlockCase{"Blanks", "<p>  a \t\n&nbsp;&nbsp;&#160; b&#xa0;</p><p> &nbsp;\t</p><p>\n</p>", "a b"},
        BlockCase{"UnicodeBlanks", "<p>a&#x2003;&#x202F;b&#x3000;</p>", "a b"},
        BlockCase{"Ordinals",
                  "<p>Art. 1<sup>o</sup> x, art. 2<sup>a</sup>; 3<sup><u>o</u></sup>; x<sup>o</sup>; 4<sup>oo</sup>; "
                  "5<sup>2</sup></p>",
                  "Art. 1\xC2\xBA x, art. 2\xC2\xAA; 3\xC2\xBA; xo; 4oo; 52"},
        BlockCase{"OrdinalAfterLineEnd", "<p>Art. 1\n<sup>\n o\n</sup>\nTexto</p>", "Art. 1\xC2\xBA Texto"},
        BlockCase{"LineBreaks", "<p>Art. 1<br>Art. 2<br/><br>Art. 3</p>", "Art. 1|Art. 2|Art. 3"},
        BlockCase{"InlineFlows",
                  "<p>A <b>lei</b> <a href=x>nova</a><i>s</i> <font face=Arial><u>j\xC3\xA1</u></font></p>",
                  "A lei novas j\xC3\xA1"},
        BlockCase{"Image", "<p>a<img src=x alt='imagem'>b</p>", "ab"},
        BlockCase{"BlockElements",
                  "<h1>t</h1><table><tr><td>a</td><th>b</th></tr></table><ul><li>c<li>d</ul><blockquote>e</blockquote>"
                  "<center>f</center><pre>g</pre><div>h<div>i</div>j</div>",
                  "t|a|b|c|d|e|f|g|h|i|j"},
        BlockCase{"UnclosedParagraphs", "<p>um<p>dois<div>tr\xC3\xAAs</div>quatro", "um|dois|tr\xC3\xAAs|quatro"},
        BlockCase{"FontAcrossParagraphs", "<p><font>um</p><p>dois</font> tr\xC3\xAAs</p>", "um|dois tr\xC3\xAAs"},
        BlockCase{"StrayEndTags", "</p></font>a</b></div>b", "ab"},
        BlockCase{"ZeroByte", std::string("<p>a\0b</p>", 10), "a b"}, BlockCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// One raw byte input with the encoding name the reader must report and the expected block texts.
// The reported name may differ from the declared one: MetaHttpEquiv declares ISO-8859-1 and
// expects Windows-1252.
struct EncodingCase {
  const char* name;
  std::string bytes;
  std::string encoding;
  std::string blocks;
};

class LawPageEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(LawPageEncoding, Detects) {
  const LawPage page = Read(GetParam().bytes);
  EXPECT_EQ(page.encoding, GetParam().encoding);
  EXPECT_EQ(Texts(page), GetParam().blocks);
}

// Writes UTF-16 code units as bytes after the matching byte order mark, so the tests can build
// UTF-16 pages inline. Units are written as given, which lets a lone surrogate through. Example:
// unit 0x00E7 is written E7 00 when little-endian and 00 E7 when big-endian.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  return out;
}

// In MetaTooFarDown, the declaration comes after more than 5000 bytes, so it is not honoured; the
// 0xE7 byte before "</p>" is not valid UTF-8, so the reader falls back to Windows-1252. In
// MetaUnknownCharset, an unrecognised name is ignored, and the valid UTF-8 bytes decide. A lone
// surrogate, and a bad byte under a UTF-8 declaration, each become one three-byte sequence, and
// the text around them still reads.
INSTANTIATE_TEST_SUITE_P(
    Cases, LawPageEncoding,
    testing::Values(
        EncodingCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF<p>a\xC3\xA7\xC3\xA3o</p>", "UTF-8", "a\xC3\xA7\xC3\xA3o"},
        EncodingCase{"Utf16LittleEndian", Utf16(u"<p>a\u00E7\u00E3o \U0001D11E</p>", false), "UTF-16LE",
                     "a\xC3\xA7\xC3\xA3o \xF0\x9D\x84\x9E"},
        EncodingCase{"Utf16BigEndian", Utf16(u"<p>a\u00E7\u00E3o</p>", true), "UTF-16BE", "a\xC3\xA7\xC3\xA3o"},
        EncodingCase{"Utf16LoneSurrogate",
                     Utf16(u"<p>a\xD800"
                           u"b</p>",
                           false),
                     "UTF-16LE",
                     "a\xEF\xBF\xBD"
                     "b"},
        // The declaration wins over bytes that happen to be valid UTF-8, as in a browser.
        EncodingCase{"MetaCharset", "<meta charset=\"windows-1252\"><p>a\xC3\xA7</p>", "Windows-1252",
                     "a\xC3\x83\xC2\xA7"},
        // Read as Windows-1252 (the euro sign), and the text libxml2 gets is not decoded again.
        EncodingCase{"MetaHttpEquiv",
                     "<html><head><META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=ISO-8859-1\">"
                     "</head><p>a\xE7\x80</p>",
                     "Windows-1252", "a\xC3\xA7\xE2\x82\xAC"},
        EncodingCase{"MetaUtf8WithBadByte",
                     "<meta charset='UTF-8'><p>a\xE7"
                     "b</p>",
                     "UTF-8",
                     "a\xEF\xBF\xBD"
                     "b"},
        EncodingCase{"MetaUnknownCharset", "<meta charset=koi8-r><p>a\xC3\xA7</p>", "UTF-8", "a\xC3\xA7"},
        EncodingCase{"MetaTooFarDown", "<p>" + std::string(5000, ' ') + "</p><meta charset=utf-8><p>a\xE7</p>",
                     "Windows-1252", "a\xC3\xA7"},
        EncodingCase{"ValidUtf8", "<p>a\xC3\xA7</p>", "UTF-8", "a\xC3\xA7"},
        EncodingCase{"NotUtf8", "<p>a\xE7\x93</p>", "Windows-1252", "a\xC3\xA7\xE2\x80\x9C"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return info.param.name; });

TEST(LawPage, LineNumbers) {
  const LawPage page = Read("<p>a</p>\n\n<p>\n  b\n  c</p>\r\n<p>d</p>\r<p>e</p><p>f<br>\ng</p>\n<p>" +
                            std::string(3000, 'x') + "\ny</p>");
  std::vector<int> lines;
  for (const PageBlock& block : page.blocks) lines.push_back(block.line);
  EXPECT_EQ(lines, (std::vector<int>{1, 4, 6, 7, 7, 8, 9}));
}

// A page one byte over MaxLawPageBytes is refused outright, with no page and an error that names
// the cap.
TEST(LawPage, RefusesAPageOverTheCap) {
  const LawPageResult result = ReadLawPage(std::string(MaxLawPageBytes() + 1, ' '));
  EXPECT_FALSE(result.page.has_value());
  EXPECT_NE(result.error.find("64 MiB"), std::string::npos) << result.error;
}

// Each div sits on its own line, so errorLine shows how deep the reader got before refusing.
// Ninety levels still read, while a hundred thousand are refused with the error line between 91
// and 109.
TEST(LawPage, DeepNesting) {
  const auto nested = [](int depth) {
    std::string html;
    for (int i = 0; i < depth; ++i) html += "<div>\n";
    html += "x";
    for (int i = 0; i < depth; ++i) html += "</div>";
    return html;
  };
  EXPECT_EQ(Texts(Read(nested(90))), "x");
  const LawPageResult deep = ReadLawPage(nested(100000));
  EXPECT_FALSE(deep.page.has_value());
  EXPECT_NE(deep.error.find("n\xC3\xADveis"), std::string::npos) << deep.error;
  EXPECT_GT(deep.errorLine, 90);
  EXPECT_LT(deep.errorLine, 110);
  // Unclosed inline elements pile up the same way.
  std::string fonts;
  for (int i = 0; i < 100000; ++i) fonts += "<font>a";
  EXPECT_FALSE(ReadLawPage(fonts).page.has_value());
}

TEST(LawPage, CrowdedTag) {
  std::string attributes;
  for (int i = 0; i < 1000; ++i) attributes += " a" + std::to_string(i) + "=\"1 2\"";
  const LawPageResult crowded = ReadLawPage("<p>x</p>\n<p" + attributes + ">y</p>");
  EXPECT_FALSE(crowded.page.has_value());
  EXPECT_EQ(crowded.errorLine, 2);
  // Quoted values count as one word each, whatever they hold.
  EXPECT_EQ(Texts(Read("<p title=\"" + std::string(1000, ' ') + std::string(500, 'a') + " b c d e\">y</p>")), "y");
}

}  // namespace
}  // namespace qv::datasets
