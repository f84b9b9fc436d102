/*
 * Checks ExtractTopic and HighlightRanges. ExtractTopic looks for the marker "[" + key as a plain
 * substring of the data, then descends through first children by adding "-1" while such a marker
 * exists. It returns the header, the text after the deepest marker found up to the next "[", and a
 * closing brace. When the key itself is absent, it steps back once to the part before the last
 * dash; if that fails too, it returns the header plus kErrorBody. HighlightRanges returns
 * non-overlapping, case-insensitive, accent-sensitive matches as start and length pairs.
 */
#include "topic_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace qv::datasets {
namespace {

const std::string kHeader = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";

std::string Document(std::string_view body) { return kHeader + std::string(body) + "}"; }
// kErrorBody carries its own closing brace, so nothing is appended after it.
std::string ErrorDocument() { return kHeader + std::string(kErrorBody); }

TEST(ExtractTopic, ErrorBodyIsThirtyNineCharacters) {
  EXPECT_EQ(kErrorBody.size(), 39u);
  EXPECT_EQ(kErrorBody, "\\f0\\fs28\\b Erro no arquivo de dados\\b0}");
}

TEST(ExtractTopic, SixMarkerDataText) {
  const std::string data = "[1\nparent[1-1\nchild[1-1-1\ngrandchild[1-2\nsecond[2\nlast topic";
  struct Case {
    const char* key;
    std::string expected;
  };
  // For key "1", "[1", "[1-1" and "[1-1-1" exist and "[1-1-1-1" does not, so the body after
  // "[1-1-1" is taken; for "1-5" the one step back lands on "[1", whose own text is "\nparent".
  const Case cases[] = {
      {"1", Document("\ngrandchild")},      // down to the deepest first descendant
      {"1-1", Document("\ngrandchild")},    //
      {"1-1-1", Document("\ngrandchild")},  // its own body
      {"1-2", Document("\nsecond")},        //
      {"2", Document("\nlast topic")},      // the last runs to the end
      {"1-5", Document("\nparent")},        // absent: the parent's own text, no descent
      {"3", ErrorDocument()},               // absent, one component
      {"3-1", ErrorDocument()},             // absent, and its parent too
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractTopic(data, kHeader, c.key), c.expected) << "key " << c.key;
}

TEST(ExtractTopic, AbsentChildOfParentWithoutBody) {
  // The step back reaches "[1", which is directly followed by another "[", so the body is empty,
  // not the error document.
  EXPECT_EQ(ExtractTopic("[1[1-1\nA[2\nB", kHeader, "1-5"), kHeader + "}");
}

TEST(ExtractTopic, LongerMarkerCountsAsFound) {
  // [1-2 is absent but begins [1-20: its body starts with the rest of that key.
  EXPECT_EQ(ExtractTopic("[1\n[1-1\nA[1-20\nB", kHeader, "1-2"), Document("0\nB"));
}

TEST(ExtractTopic, EmptyDataTextYieldsErrorForEveryKey) {
  for (const char* key : {"1", "1-1", "", "2-3-4"}) EXPECT_EQ(ExtractTopic("", kHeader, key), ErrorDocument()) << key;
}

TEST(ExtractTopic, MarkerAtTheVeryEndYieldsEmptyBody) {
  EXPECT_EQ(ExtractTopic("[1\nA[2", kHeader, "2"), kHeader + "}");
  // "[2" is found inside "[2-1", the descent reaches "[2-1", and nothing follows it, so the body
  // is empty.
  EXPECT_EQ(ExtractTopic("[1\nA[2-1", kHeader, "2"), kHeader + "}");
}

TEST(ExtractTopic, BodyIsTakenUnchanged) {
  const std::string body = " \\par {\\b negrito}\r\n\xC7\xE3o \x80 ";
  EXPECT_EQ(ExtractTopic("[7" + body + "[8", kHeader, "7"), Document(body));
  // The header is used as given, even when empty; the body keeps RTF controls, CRLF and high bytes
  // byte for byte.
  EXPECT_EQ(ExtractTopic("[7" + body, "", "7"), body + "}");
}

TEST(ExtractTopic, FirstOccurrenceWins) {
  // A second marker of the same key is never reached.
  EXPECT_EQ(ExtractTopic("[4\nfirst[5\nx[4\nsecond", kHeader, "4"), Document("\nfirst"));
}

TEST(ExtractTopic, DescendsThroughDeepChains) {
  std::string data;
  std::string key = "1";
  for (int level = 1; level <= 40; ++level) {
    data += "[" + key + "\nlevel " + std::to_string(level);
    key += "-1";
  }
  data += "[2\nnext";
  // A key deep in the chain descends the same way, so "1-1-1" also ends at the 40th level.
  EXPECT_EQ(ExtractTopic(data, kHeader, "1"), Document("\nlevel 40"));
  EXPECT_EQ(ExtractTopic(data, kHeader, "1-1-1"), Document("\nlevel 40"));
}

TEST(ExtractTopic, DescentFollowsFirstOccurrencesAcrossTheText) {
  // [3-1 first stands later than [3; the chain goes on from there.
  EXPECT_EQ(ExtractTopic("[3\nA[30-1[3-1\nB[3-1-1\nC[3-2\nD", kHeader, "3"), Document("\nC"));
}

TEST(ExtractTopic, BadInputEndsWithADefinedDocument) {
  struct Case {
    std::string data;
    std::string key;
    std::string expected;
  };
  const std::string digits(100'000, '7');
  std::string deepKey = "1";
  for (int level = 2; level <= 40; ++level) deepKey += "-1";
  // Worked cases: "[" with the empty key is found, "[-1" is not, and cutting at that dash gives
  // "[" back with an empty body; key "1-" misses "[1-", so the step back to "[1" gives "\nA"; key
  // "-" steps back to "[" and takes "1-1\nA".
  const Case cases[] = {
      {"no markers at all", "1", ErrorDocument()},
      {"[", "1", ErrorDocument()},
      {"[", "", Document("")},               // "[" alone is the marker of the empty key
      {"[1\nA[2\nB", "", Document("1\nA")},  // the empty key finds the first "["
      {"[1\nA", " 1", ErrorDocument()},
      {"[1\nA", "1 ", ErrorDocument()},
      {"[1 x[2", "1 ", Document("x")},  // keys are used unchanged
      {"[1\nA[2]\nB", "2]", Document("\nB")},
      {"[1\nA", "[1", ErrorDocument()},
      {"[1\nA", "]", ErrorDocument()},
      {"[1\nA", digits, ErrorDocument()},
      {"[" + digits + "\nA", digits, Document("\nA")},
      {"[1\nA", deepKey, ErrorDocument()},  // a single step back, never up to the top
      {"[1-1\nA", "-", Document("1-1\nA")},
      {"[1\nA", "1-", Document("\nA")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExtractTopic(c.data, kHeader, c.key), c.expected)
        << "data " << c.data.substr(0, 20) << " key " << c.key.substr(0, 20);
  }
}

TEST(ExtractTopic, AbsurdlyDeepDataEnds) {
  // A megabyte of one endless chain of first children, and one made of many chains.
  std::string chain = "[1";
  while (chain.size() < 1'000'000) chain += "-1";
  // Every prefix of the million-byte chain is found, so the descent runs to the whole chain and
  // takes the empty text after it; the test expects this to finish.
  EXPECT_EQ(ExtractTopic(chain, kHeader, "1"), kHeader + "}");

  std::string many;
  std::string marker = "[1";
  while (many.size() < 1'000'000) {
    many += marker + " ";
    marker += "-1";
  }
  // Markers one level deeper are separated by a space, so the deepest one found is followed by "
  // ".
  EXPECT_EQ(ExtractTopic(many, kHeader, "1"), Document(" "));
}

// The descent written out literally, every search from the start of the text.
std::string LiteralExtract(const std::string& data, const std::string& header, const std::string& key) {
  // Reference descent: for key "1" on "[1\nA[1-1\nB", "[1" and "[1-1" are found and "[1-1-1" is
  // not, so the marker is cut back at its last dash to "[1-1" and the body is "\nB".
  std::string marker = "[" + key;
  while (data.find(marker) != std::string::npos) marker += "-1";
  // A found key always got at least one "-1", so a missing dash means the key alone was absent and
  // had no dash to step back over.
  const std::size_t dash = marker.rfind('-');
  if (dash == std::string::npos) return header + std::string(kErrorBody);
  marker.resize(dash);
  const std::size_t p = data.find(marker);
  if (p == std::string::npos) return header + std::string(kErrorBody);
  std::string body = data.substr(p + marker.size());
  return header + body.substr(0, body.find('[')) + "}";
}

TEST(ExtractTopic, AgreesWithTheLiteralDescentOnRandomTexts) {
  std::mt19937 random(20261214);
  // The alphabet is rich in "[", "1" and "-", so random data often holds nested markers, markers
  // inside longer keys and markers at the very end.
  const std::string alphabet = "[[1-1-12x";
  const char* const keys[] = {"", "1", "2", "1-1", "1-2", "1-1-1", "12", "1-", "-1", "x"};
  for (int round = 0; round < 20'000; ++round) {
    std::string data(random() % 40, ' ');
    for (char& c : data) c = alphabet[random() % alphabet.size()];
    for (const char* key : keys) {
      ASSERT_EQ(ExtractTopic(data, kHeader, key), LiteralExtract(data, kHeader, key)) << data << " key " << key;
    }
  }
}

TEST(ExtractTopic, KeysFullOfBracketsEnd) {
  const std::string brackets(1'000'000, '[');
  // A 400,001-byte run of "[" is found at once, so the text after it up to the next "[" is empty;
  // adding "1" makes the key absent with no dash, giving the error document.
  EXPECT_EQ(ExtractTopic(brackets, kHeader, std::string(400'000, '[')), kHeader + "}");
  EXPECT_EQ(ExtractTopic(brackets, kHeader, std::string(400'000, '[') + "1"), ErrorDocument());
}

TEST(HighlightRanges, RepetitiveWordsEnd) {
  const std::string text(100'000, 'a');
  // The near-miss word must end with no result; the matching word is found twice because ranges do
  // not overlap, at 0 and 50,000.
  EXPECT_TRUE(HighlightRanges(text, std::string(50'000, 'a') + "b").empty());
  EXPECT_EQ(HighlightRanges(text, std::string(50'000, 'A')), (std::vector<Range>{{0, 50'000}, {50'000, 50'000}}));
}

TEST(HighlightRanges, Examples) {
  struct Case {
    std::string text;
    std::string word;
    std::vector<Range> expected;
  };
  // Non-overlapping: "aaaa" gives two ranges and "aaa" only one; blanks match exactly, so "direito
  // civil" with two spaces is not a hit; an empty word gives no range.
  const Case cases[] = {
      {"Lei das leis", "lei", {{0, 3}, {8, 3}}},
      {"aaaa", "aa", {{0, 2}, {2, 2}}},
      {"aaa", "aa", {{0, 2}}},
      {"pleito", "LEI", {{1, 3}}},
      {"A\xC7\xC3O e a\xE7\xE3o", "a\xE7\xE3o", {{0, 4}, {7, 4}}},  // AÇÃO e ação
      {"A\xC7\xC3O", "acao", {}},                                   // accents count
      {"curto", "mais longo", {}},
      {"nada aqui", "lei", {}},
      {"texto", "", {}},
      {"", "", {}},
      {"", "a", {}},
      {"direito civil, direito  civil", "DIREITO CIVIL", {{0, 13}}},
      {"\xFF\xFF", "\x9F", {{0, 1}, {1, 1}}},  // ÿ and Ÿ
  };
  for (const Case& c : cases) EXPECT_EQ(HighlightRanges(c.text, c.word), c.expected) << c.text << " / " << c.word;
}

TEST(HighlightRanges, LongText) {
  std::string text;
  for (int i = 0; i < 10'000; ++i) text += "Lei ";
  const std::vector<Range> ranges = HighlightRanges(text, "lEI");
  ASSERT_EQ(ranges.size(), 10'000u);
  // Each "Lei " is 4 bytes, so hit i starts at 4 * i with length 3.
  for (std::size_t i = 0; i < ranges.size(); ++i) EXPECT_EQ(ranges[i], (Range{static_cast<int>(4 * i), 3}));
}

}  // namespace
}  // namespace qv::datasets
