/*
 * Checks ComposeNfc, which joins a letter and a following combining mark into one precomposed
 * character in UTF-8 and leaves the text as it is wherever the result would be unsure. A named
 * table covers plain text, blocked and reordered marks, signs that are replaced outright, and
 * invalid bytes. One test passes every decomposable Windows-1252 letter through ComposeNfc and
 * Utf8To1252, and one feeds very long runs of marks.
 */
#include "unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "ansi.h"

namespace qv::platform {
namespace {

// One row of the table: name becomes the test's suffix through the lambda that ends the
// instantiation, in goes to ComposeNfc, and out is the exact byte string expected back.
struct ComposeCase {
  const char* name;
  std::string in;
  std::string out;
};

class ComposeNfcCases : public testing::TestWithParam<ComposeCase> {};

TEST_P(ComposeNfcCases, Composes) { EXPECT_EQ(ComposeNfc(GetParam().in), GetParam().out); }

// The groups are as follows. Composed or empty text comes back byte for byte, and a letter with
// one mark it can join is composed. A mark with nothing to join stays: at the start, or after a
// digit, a space or a composed letter. Signs are rewritten even with no mark, so KelvinSign
// becomes a plain K and GreekQuestionMark becomes ';'. Invalid bytes are copied through, and one
// placed between a letter and its mark stops the join. gtest requires every name to be unique and
// made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ComposeNfcCases,
    testing::Values(ComposeCase{"Plain",
                                "Art. 1\xC2\xBA feminic\xC3\xAD"
                                "dio",
                                "Art. 1\xC2\xBA feminic\xC3\xAD"
                                "dio"},
                    ComposeCase{"Empty", "", ""},
                    ComposeCase{"AcuteOnI",
                                "feminici\xCC\x81"
                                "dio",
                                "feminic\xC3\xAD"
                                "dio"},
                    ComposeCase{"CedillaAndTilde",
                                "ac\xCC\xA7"
                                "a\xCC\x83o",
                                "a\xC3\xA7\xC3\xA3o"},
                    ComposeCase{"CaronOnS",
                                "S\xCC\x8C"
                                "s\xCC\x8C"
                                "Z\xCC\x8C"
                                "z\xCC\x8C",
                                "\xC5\xA0\xC5\xA1\xC5\xBD\xC5\xBE"},
                    ComposeCase{"DiaeresisOnCapitalY", "Y\xCC\x88", "\xC5\xB8"},
                    // No precomposed letter in the code page: the letter and its mark stay as they are.
                    ComposeCase{"NoComposite", "x\xCC\x81 g\xCC\x81", "x\xCC\x81 g\xCC\x81"},
                    ComposeCase{"MarkAtStart",
                                "\xCC\x81"
                                "a",
                                "\xCC\x81"
                                "a"},
                    ComposeCase{"MarkAfterDigit", "1\xCC\x81", "1\xCC\x81"},
                    ComposeCase{"MarkAfterSpace", " \xCC\x81", " \xCC\x81"},
                    ComposeCase{"MarkAfterPrecomposed", "\xC3\xA9\xCC\x81", "\xC3\xA9\xCC\x81"},
                    // Two marks of one class: the first composes, the second is blocked and stays.
                    ComposeCase{"TwoAcutes", "e\xCC\x81\xCC\x81", "\xC3\xA9\xCC\x81"},
                    // A mark of a lower class goes first in canonical order; the table does not know what NFC would
                    // compose with it, so the letter and its marks are left alone.
                    ComposeCase{"MarkBelowFirst", "e\xCC\x81\xCC\xA3", "e\xCC\x81\xCC\xA3"},
                    ComposeCase{"OverlayFirst", "c\xCC\xA7\xCC\xB8", "c\xCC\xA7\xCC\xB8"},
                    // A mark of a higher class is put after the composed letter.
                    ComposeCase{"ReorderedAfterComposing", "a\xCD\x85\xCC\x8A", "\xC3\xA5\xCD\x85"},
                    // NFC would go on to a Vietnamese letter: left alone.
                    ComposeCase{"ComposesFurther", "a\xCC\x82\xCC\x81", "a\xCC\x82\xCC\x81"},
                    ComposeCase{"ToneMark", "a\xCD\x81", "\xC3\xA1"},
                    ComposeCase{"AngstromSign", "\xE2\x84\xAB", "\xC3\x85"},
                    ComposeCase{"KelvinSign", "10 \xE2\x84\xAA", "10 K"},
                    ComposeCase{"GreekQuestionMark", "a\xCD\xBE", "a;"},
                    ComposeCase{"AngstromSignWithCedilla", "\xE2\x84\xAB\xCC\xA7", "\xE2\x84\xAB\xCC\xA7"},
                    ComposeCase{"MarkOfAnotherBlock", "e\xCC\x81\xE1\xB7\x84", "e\xCC\x81\xE1\xB7\x84"},
                    ComposeCase{"ConjoiningGraphemeJoinerBlocks", "e\xCD\x8F\xCC\x81", "e\xCD\x8F\xCC\x81"},
                    ComposeCase{"InvalidBytesPass",
                                "\xFF"
                                "a\xCC\x80\xC3",
                                "\xFF\xC3\xA0\xC3"},
                    ComposeCase{"InvalidByteBlocks", "a\x80\xCC\x80", "a\x80\xCC\x80"}),
    [](const testing::TestParamInfo<ComposeCase>& info) { return info.param.name; });

// The pairs and the composed bytes appear in the same order, each separated by a single space, so
// one comparison checks every letter at once.
TEST(ComposeNfc, EveryDecomposableLetterOfTheCodePage) {
  // Each letter of Windows-1252 that has a canonical decomposition, written decomposed.
  const std::string decomposed =
      "S\xCC\x8C Z\xCC\x8C s\xCC\x8C z\xCC\x8C Y\xCC\x88 A\xCC\x80 A\xCC\x81 A\xCC\x82 A\xCC\x83 A\xCC\x88 A\xCC\x8A "
      "C\xCC\xA7 E\xCC\x80 E\xCC\x81 E\xCC\x82 E\xCC\x88 I\xCC\x80 I\xCC\x81 I\xCC\x82 I\xCC\x88 N\xCC\x83 O\xCC\x80 "
      "O\xCC\x81 O\xCC\x82 O\xCC\x83 O\xCC\x88 U\xCC\x80 U\xCC\x81 U\xCC\x82 U\xCC\x88 Y\xCC\x81 a\xCC\x80 a\xCC\x81 "
      "a\xCC\x82 a\xCC\x83 a\xCC\x88 a\xCC\x8A c\xCC\xA7 e\xCC\x80 e\xCC\x81 e\xCC\x82 e\xCC\x88 i\xCC\x80 i\xCC\x81 "
      "i\xCC\x82 i\xCC\x88 n\xCC\x83 o\xCC\x80 o\xCC\x81 o\xCC\x82 o\xCC\x83 o\xCC\x88 u\xCC\x80 u\xCC\x81 u\xCC\x82 "
      "u\xCC\x88 y\xCC\x81 y\xCC\x88";
  const std::string composed =
      "\x8A \x8E \x9A \x9E \x9F \xC0 \xC1 \xC2 \xC3 \xC4 \xC5 \xC7 \xC8 \xC9 \xCA \xCB \xCC \xCD \xCE \xCF \xD1 \xD2 "
      "\xD3 \xD4 \xD5 \xD6 \xD9 \xDA \xDB \xDC \xDD \xE0 \xE1 \xE2 \xE3 \xE4 \xE5 \xE7 \xE8 \xE9 \xEA \xEB \xEC \xED "
      "\xEE \xEF \xF1 \xF2 \xF3 \xF4 \xF5 \xF6 \xF9 \xFA \xFB \xFC \xFD \xFF";
  // Utf8To1252 yields an optional, and comparing one that holds no value to a string fails. Text
  // left out of the code page therefore fails the test instead of throwing.
  EXPECT_EQ(Utf8To1252(ComposeNfc(decomposed)), composed);
}

TEST(ComposeNfc, ManyMarksAfterOneLetter) {
  std::string marks;
  // 100000 copies of the pair make 200000 marks after one letter, and the letter with all its
  // marks must come back unchanged.
  for (int i = 0; i < 100000; ++i) marks += "\xCC\xA3\xCC\x81";
  EXPECT_EQ(ComposeNfc("a" + marks), "a" + marks);
  std::string acutes;
  for (int i = 0; i < 100000; ++i) acutes += "\xCC\x81";
  // Only the first acute joins the e, and the rest are blocked as in TwoAcutes. Each mark is two
  // bytes, so substr(2) drops exactly one: 100000 acutes go in and 99999 follow the composed
  // letter, with the x still at the end.
  EXPECT_EQ(ComposeNfc("e" + acutes + "x"), "\xC3\xA9" + acutes.substr(2) + "x");
}

}  // namespace
}  // namespace qv::platform
