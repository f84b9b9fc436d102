/*
 * Tests the Windows-1252 helpers against that code page. They cover upper-casing of every byte,
 * the mapping between bytes and Unicode code points in both directions, and conversions between
 * UTF-16, UTF-8 and the code page. The strict conversions, CodePointTo1252 and Utf8To1252, give no
 * value for a character the code page lacks or for malformed UTF-8. Utf16To1252 and
 * Utf8To1252Lossy put a replacement in its place instead. DecodeUtf8 reads one code point from an
 * index and moves the index only when it succeeds. FirstInvalidUtf8 and IsUtf8 are checked to
 * agree on every case.
 */
#include "ansi.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::platform {
namespace {

// The expected capital of a byte, spelled out per range rather than by the table itself.
unsigned char ExpectedUpper(int b) {
  // ASCII lowercase letters sit 32 above their capitals.
  if (b >= 'a' && b <= 'z') return static_cast<unsigned char>(b - 32);
  // The accented lowercase letters from 0xE0 to 0xFE sit 32 above their capitals, except 0xF7,
  // which is no letter and stays.
  if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<unsigned char>(b - 32);
  // The few lowercase letters whose capitals lie elsewhere in the code page are listed one by one;
  // every other byte, 0xDF included, stays as it is.
  switch (b) {
    case 0x9A:
      return 0x8A;
    case 0x9C:
      return 0x8C;
    case 0x9E:
      return 0x8E;
    case 0xFF:
      return 0x9F;
    default:
      return static_cast<unsigned char>(b);
  }
}

TEST(UpperCase1252, MapsEveryByteAndKeepsLength) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Feeding all 256 bytes at once also shows that the string form keeps the length and agrees with
  // the single-byte form.
  const std::string upper = UpperCase1252(all);
  ASSERT_EQ(upper.size(), 256u);
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(static_cast<unsigned char>(upper[b]), ExpectedUpper(b)) << "byte " << b;
    EXPECT_EQ(static_cast<unsigned char>(UpperChar1252(static_cast<char>(b))), ExpectedUpper(b)) << "byte " << b;
  }
}

TEST(UpperCase1252, AccentedWordsKeepTheirAccents) {
  // "ação" and "acao" in Windows-1252.
  EXPECT_EQ(UpperCase1252("a\xE7\xE3o"), "A\xC7\xC3O");
  EXPECT_EQ(UpperCase1252("acao"), "ACAO");
  EXPECT_EQ(UpperCase1252("\xF7\xD7\xDF"), "\xF7\xD7\xDF");  // division, multiplication, sharp s
  // UpperCase1252InPlace changes the string it is given; a byte that has no case, like the one
  // after "N", stays.
  std::string inPlace = "lei n\xBA 1";
  UpperCase1252InPlace(inPlace);
  EXPECT_EQ(inPlace, "LEI N\xBA 1");
}

TEST(CodePage1252, HighControlRangeTable) {
  struct Case {
    unsigned char byte;
    char32_t codePoint;
  };
  // The 0x80 to 0x9F range is where the code page departs from the first 256 code points. The five
  // bytes listed with their own value as code point map to that same value.
  const Case cases[] = {
      {0x80, U'\u20AC'}, {0x81, 0x81},      {0x82, U'\u201A'}, {0x83, U'\u0192'}, {0x84, U'\u201E'}, {0x85, U'\u2026'},
      {0x86, U'\u2020'}, {0x87, U'\u2021'}, {0x88, U'\u02C6'}, {0x89, U'\u2030'}, {0x8A, U'\u0160'}, {0x8B, U'\u2039'},
      {0x8C, U'\u0152'}, {0x8D, 0x8D},      {0x8E, U'\u017D'}, {0x8F, 0x8F},      {0x90, 0x90},      {0x91, U'\u2018'},
      {0x92, U'\u2019'}, {0x93, U'\u201C'}, {0x94, U'\u201D'}, {0x95, U'\u2022'}, {0x96, U'\u2013'}, {0x97, U'\u2014'},
      {0x98, U'\u02DC'}, {0x99, U'\u2122'}, {0x9A, U'\u0161'}, {0x9B, U'\u203A'}, {0x9C, U'\u0153'}, {0x9D, 0x9D},
      {0x9E, U'\u017E'}, {0x9F, U'\u0178'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePointFrom1252(c.byte), c.codePoint) << "byte " << int{c.byte};
    // Checking the reverse direction too shows that each byte in the range and its code point map
    // to each other.
    EXPECT_EQ(CodePointTo1252(c.codePoint), c.byte) << "byte " << int{c.byte};
  }
}

TEST(CodePage1252, EveryByteRoundTrips) {
  for (int b = 0; b < 256; ++b) {
    const char32_t cp = CodePointFrom1252(static_cast<unsigned char>(b));
    // Outside 0x80 to 0x9F, each byte's code point equals the byte.
    if (b < 0x80 || b >= 0xA0) {
      EXPECT_EQ(cp, static_cast<char32_t>(b));
    }
    EXPECT_EQ(CodePointTo1252(cp), static_cast<unsigned char>(b)) << "byte " << b;
  }
}

TEST(CodePage1252, CodePointsOutsideTheCodePage) {
  // Code points 0x80 and 0x9F are refused because the bytes of those values map to other code
  // points. The rest lie outside every mapping, up to one past U+10FFFF.
  for (char32_t cp : {char32_t{0x80}, char32_t{0x9F}, char32_t{0x100}, char32_t{0x20AD}, char32_t{0x3042},
                      char32_t{0x1F600}, char32_t{0x110000}}) {
    EXPECT_FALSE(CodePointTo1252(cp).has_value()) << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(CodePage1252, CodeUnitsAgreeWithCodePoints) {
  // CodeUnitTo1252 answers with an int, -1 where no byte fits. All 65536 units are checked,
  // surrogates included.
  for (char32_t cp = 0; cp <= 0xFFFF; ++cp) {
    const std::optional<unsigned char> byte = CodePointTo1252(cp);
    EXPECT_EQ(CodeUnitTo1252(static_cast<char16_t>(cp)), byte ? int{*byte} : -1)
        << "U+" << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(CodePage1252, Utf16ReplacesWhatItCannotHoldOnePerCharacter) {
  // Each character the code page lacks becomes one replacement, even the one that takes two UTF-16
  // units.
  EXPECT_EQ(Utf16To1252(u"a\u00E7\u00E3o \u20AC \u201Cx\u201D \u3042 \U0001F600", '?'),
            "a\xE7\xE3o \x80 \x93x\x94 ? ?");
  // A surrogate without its partner counts as one character and is replaced.
  EXPECT_EQ(Utf16To1252(std::u16string{u'a', char16_t{0xD800}, u'b', char16_t{0xDC00}}, '_'), "a_b_");
  EXPECT_EQ(Utf16To1252(u"", '?'), "");
}

TEST(Utf8, DecodesAnEncodedSurrogateOnlyWhenAskedTo) {
  std::size_t i = 0;
  // With the third argument true, the three bytes of an encoded surrogate decode and the index
  // moves past all of them.
  EXPECT_TRUE(DecodeUtf8("\xED\xA0\x80", i, true) == std::optional<char32_t>(0xD800));
  EXPECT_EQ(i, 3u);
  std::string encoded;
  // AppendUtf8 encodes a surrogate code point without refusing it.
  AppendUtf8(encoded, 0xDC00);
  EXPECT_EQ(encoded, "\xED\xB0\x80");
}

TEST(Utf8, DecodesOneCodePointAndStaysOnWhatItCannotRead) {
  struct Case {
    std::string text;
    std::optional<char32_t> codePoint;
    std::size_t next;
  };
  // Every failing case expects the index to stay at 0. The inputs that fail are a surrogate, an
  // overlong form, a cut-short sequence, a lone continuation byte, a value past U+10FFFF, a lead
  // byte followed by ASCII, and empty input.
  const Case cases[] = {
      {"a", U'a', 1},
      {"\xC3\xA7x", 0xE7, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0x1F600, 4},
      {"\xED\xA0\x80", std::nullopt, 0},  // a surrogate, unless asked for
      {"\xC0\xAF", std::nullopt, 0},
      {"\xE2\x82", std::nullopt, 0},
      {"\x80", std::nullopt, 0},
      {"\xF4\x90\x80\x80", std::nullopt, 0},
      {"\xC3(", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const Case& c : cases) {
    std::size_t i = 0;
    EXPECT_TRUE(DecodeUtf8(c.text, i) == c.codePoint) << c.text;
    EXPECT_EQ(i, c.next) << c.text;
    // For each success, AppendUtf8 must give back exactly the bytes that were consumed.
    if (c.codePoint) {
      std::string encoded;
      AppendUtf8(encoded, *c.codePoint);
      EXPECT_EQ(encoded, c.text.substr(0, c.next));
    }
  }
}

TEST(Utf8, From1252) {
  // Byte 0x81 maps to U+0081, which takes two bytes in UTF-8.
  EXPECT_EQ(Utf8From1252("a\xE7\xE3o \x80 \x93x\x94 \x81"),
            "a\xC3\xA7\xC3\xA3o \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC2\x81");
  EXPECT_EQ(Utf8From1252(""), "");
  // A zero byte passes through; the string_view needs its length, since the literal alone would
  // end at the zero.
  EXPECT_EQ(Utf8From1252(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf8, To1252RoundTripsEveryByte) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  // Going through UTF-8 and back must give every byte unchanged.
  EXPECT_EQ(Utf8To1252(Utf8From1252(all)), all);
}

TEST(Utf8, To1252RefusesWhatItCannotHold) {
  const char* const refused[] = {
      "\xE3\x81\x82",                  // a character outside the code page
      "caf\xC3\xA9 \xF0\x9F\x98\x80",  // an emoji after valid text
      "\xC2\x80",                      // U+0080, not in the code page
      "\xC3",                          // truncated sequence
      "\xE2\x82",                      // truncated three-byte sequence
      "\x80",                          // stray continuation byte
      "\xC0\xAF",                      // overlong '/'
      "\xE0\x80\xAF",                  // overlong '/'
      "\xED\xA0\x80",                  // surrogate
      "\xF4\x90\x80\x80",              // past U+10FFFF
      "\xFF",                          // never valid
      "a\xC3(",                        // bad continuation
  };
  // Any of these inputs makes the whole conversion give no value, not a partial result.
  for (const char* text : refused) EXPECT_FALSE(Utf8To1252(text).has_value()) << text;
}

TEST(Utf8, To1252Accepts) {
  EXPECT_EQ(Utf8To1252("a\xC3\xA7\xC3\xA3o"), "a\xE7\xE3o");
  // Both outputs fall in 0x80 to 0x9F, where the code page differs from the first 256 code points.
  EXPECT_EQ(Utf8To1252("\xE2\x82\xAC\xC5\xB8"), "\x80\x9F");
  EXPECT_EQ(Utf8To1252(""), "");
}

}  // namespace
}  // namespace qv::platform

namespace qv::platform {
namespace {

// The one validity check of UTF-8 that the law source, the law page and the tool's options use.
TEST(Utf8, FirstInvalidByte) {
  // The answer is the index of the byte where the invalid sequence begins, or npos when all is
  // valid. In "ab\xC3(" it is 2, the lead byte, not the "(" that cuts it short.
  const std::pair<std::string_view, std::size_t> cases[] = {
      {"", std::string_view::npos},
      {"abc", std::string_view::npos},
      {"a\xC3\xA7\xE2\x80\x94\xF0\x9F\x98\x80", std::string_view::npos},
      {"x\x80", 1},                         // a continuation byte alone
      {"a\xC3", 1},                         // cut short at the end
      {"ab\xC3(", 2},                       // cut short by an ASCII byte
      {"ab\xC0\xAF", 2},                    // overlong
      {"\xED\xA0\x80", 0},                  // an encoded surrogate
      {"\xF4\x90\x80\x80", 0},              // past U+10FFFF
      {"ok\xFF", 2},                        // a byte that never begins a character
      {std::string_view("a\0\xC3", 3), 2},  // a zero byte is ASCII
  };
  for (const auto& [text, invalid] : cases) {
    // PrintToString escapes the raw bytes, so a failure names its input readably.
    SCOPED_TRACE(::testing::PrintToString(std::string(text)));
    EXPECT_EQ(FirstInvalidUtf8(text), invalid);
    EXPECT_EQ(IsUtf8(text), invalid == std::string_view::npos);
  }
}

TEST(Utf8To1252LossyTest, EachByteOrCharacterThatCannotBeIsAQuestionMark) {
  // A well-formed character the code page lacks becomes one mark. Each byte of a malformed
  // sequence becomes its own mark, so the overlong pair gives two and the cut-short lead byte
  // gives one.
  const std::vector<std::pair<std::string_view, std::string_view>> cases = {
      {"", ""},
      {"a\xC3\xA7\xE2\x80\x94", "a\xE7\x97"},  // ç and an em dash, both in the code page
      {"\xF0\x9F\x98\x80!", "?!"},             // a character the code page lacks
      {"x\x80y", "x?y"},                       // a continuation byte alone
      {"ab\xC0\xAF", "ab??"},                  // overlong: two bytes, two marks
      {"a\xC3", "a?"},                         // cut short at the end
  };

  for (const auto& [utf8, expected] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(utf8)));
    EXPECT_EQ(Utf8To1252Lossy(utf8), expected);
    // Wherever the strict conversion succeeds, the lossy one must give the same bytes.
    if (const std::optional<std::string> exact = Utf8To1252(utf8)) {
      EXPECT_EQ(Utf8To1252Lossy(utf8), *exact);
    }
  }
}

}  // namespace
}  // namespace qv::platform
