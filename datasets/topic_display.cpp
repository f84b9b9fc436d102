/*
 * Readies one topic for the rich-text engine: PrepareTopic loads its document, deletes blank lines
 * from the top, then, given a search word, marks each hit bold green. Marking comes last, so hit
 * offsets come from the text as finally shown.
 */
#include "datasets/topic_display.h"

#include <string>

#include "datasets/topic_text.h"

namespace qv::datasets {
namespace {

bool IsBlankLine(std::string_view line) {
  for (const char c : line) {
    // Bytes 0 to 32 are blank; the unsigned cast keeps bytes above 127 non-blank.
    if (static_cast<unsigned char>(c) > 32) return false;
  }
  return true;
}

}  // namespace

void RemoveLeadingBlankLines(platform::RichText& richText) {
  while (richText.LinesCount() > 0 && IsBlankLine(richText.LinesStrings(0))) richText.LinesDelete(0);
}

void MarkWord(platform::RichText& richText, std::string_view word) {
  const std::string text = richText.Text();
  for (const Range& range : HighlightRanges(text, word)) {
    richText.SetSelStart(range.start);
    richText.SetSelLength(range.length);
    richText.SetSelStyle(platform::FontStyles{.bold = true});
    richText.SetSelColor(platform::kGreen);
  }
}

void PrepareTopic(platform::RichText& richText, std::string_view topicDocument,
                  std::optional<std::string_view> searchWord) {
  richText.LoadFromString(topicDocument);
  RemoveLeadingBlankLines(richText);
  if (searchWord) MarkWord(richText, *searchWord);
}

}  // namespace qv::datasets
