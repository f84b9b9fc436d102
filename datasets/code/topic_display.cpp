/*
 * Prepares a topic's rich text for display. PrepareTopic loads the document, removes its leading
 * blank lines and then marks the search word. The marking comes last, so the ranges
 * HighlightRanges finds in Text() apply to the text that remains.
 */
#include "topic_display.h"

#include <string>
#include <vector>

#include "topic_text.h"

namespace qv::datasets {
namespace {

bool IsBlankLine(std::string_view line) {
  // An empty line is blank, and so is any line made only of bytes 0 to 32.
  for (const char c : line) {
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace

void RemoveLeadingBlankLines(platform::RichText& richText) {
  richText.LinesDeleteFirst(richText.LinesCountLeading(IsBlankLine));
}

void MarkWord(platform::RichText& richText, std::string_view word) {
  const std::vector<Range> hits = HighlightRanges(richText.Text(), word);
  std::vector<platform::TextRange> ranges;
  ranges.reserve(hits.size());
  // Each hit's start and length are carried over unchanged into the engine's ranges.
  for (const Range& hit : hits) ranges.push_back({hit.start, hit.length});
  richText.SetRangesStyleAndColor(ranges, platform::FontStyles{.bold = true}, platform::kGreen);
}

void PrepareTopic(platform::RichText& richText, std::string_view topicDocument,
                  std::optional<std::string_view> searchWord) {
  richText.LoadFromString(topicDocument);
  RemoveLeadingBlankLines(richText);
  if (searchWord) MarkWord(richText, *searchWord);
}

}  // namespace qv::datasets
