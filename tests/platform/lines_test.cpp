/*
 * Checks that SplitLines breaks text at CR LF, a lone LF and a lone CR, and that a final line end
 * adds no empty line. It also checks that LineCursor, stepped through Next, yields the same lines
 * as SplitLines and reports whether the text ended with a line end.
 */
#include "lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitLines, LineEndVariants) {
  struct Case {
    std::string text;
    Lines expected;
  };
  // Only CR followed by LF forms one line end, so in "a\r\r\nb" the lone CR and the CR LF are two
  // ends, which leaves an empty line between a and b.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"a\r\r\nb", {"a", "", "b"}},
      {"  \r\n[\r\n", {"  ", "["}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.expected) << c.text;
}

TEST(LineCursor, WalksAsSplitLinesAndTellsATrailingLineEnd) {
  struct Case {
    std::string text;
    bool endsWithLineEnd;
  };
  const Case cases[] = {
      {"", false}, {"a", false}, {"a\r\n", true}, {"a\r", true}, {"a\nb", false}, {"\n", true},
  };
  for (const Case& c : cases) {
    LineCursor cursor(c.text);
    Lines walked;
    // Next fills line and returns false once the text is used up, which ends the loop.
    for (std::string_view line; cursor.Next(line);) walked.push_back(line);
    EXPECT_EQ(walked, SplitLines(c.text)) << c.text;
    EXPECT_EQ(cursor.EndsWithLineEnd(), c.endsWithLineEnd) << c.text;
  }
}

}  // namespace
}  // namespace qv::platform
