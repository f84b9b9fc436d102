#include "topic_text.h"

#include <string>

#include "ansi.h"
#include "plain_search.h"

namespace qv::datasets {
namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

std::string ErrorDocument(std::string_view headerText) {
  std::string document;
  document.reserve(headerText.size() + kErrorBody.size());
  document.append(headerText).append(kErrorBody);
  return document;
}

}  // namespace

std::string ExtractTopic(std::string_view dataText, std::string_view headerText, std::string_view key) {
  std::string marker;
  marker.reserve(key.size() + 64);
  marker.push_back('[');
  marker.append(key);

  // Descent. Every occurrence of the marker extended by "-1" is an occurrence of the marker
  // itself, so the first occurrence of the longer one cannot lie before that of the shorter
  // one: each search may go on from the previous hit, and where the text itself goes on with
  // "-1" the longer marker stands at that very hit. This yields the positions that searches
  // from the start would, in time linear in the text even for absurdly deep chains. The marker
  // grows at every turn and one longer than the text cannot occur, so the loop ends.
  std::size_t lastHit = kNotFound;
  std::size_t at = FindPlain(dataText, marker, 0);
  while (at != kNotFound) {
    lastHit = at;
    const std::size_t end = at + marker.size();
    marker.append("-1");
    const bool extendsInPlace = dataText.size() - end >= 2 && dataText[end] == '-' && dataText[end + 1] == '1';
    at = extendsInPlace ? at : FindPlain(dataText, marker, at + 1);
  }

  // Step back: cut before the last "-". After a descent this undoes exactly its last step,
  // whose marker is known to stand at `lastHit`.
  const std::size_t dash = marker.rfind('-');
  if (dash == std::string::npos) return ErrorDocument(headerText);
  const bool descended = lastHit != kNotFound;
  marker.resize(dash);
  const std::size_t position = descended ? lastHit : FindPlain(dataText, marker, 0);
  if (position == kNotFound) return ErrorDocument(headerText);

  std::string_view body = dataText.substr(position + marker.size());
  if (const std::size_t bracket = body.find('['); bracket != std::string_view::npos) body = body.substr(0, bracket);

  std::string document;
  document.reserve(headerText.size() + body.size() + 1);
  document.append(headerText).append(body).push_back('}');
  return document;
}

std::vector<Range> HighlightRanges(std::string_view text, std::string_view word) {
  std::vector<Range> ranges;
  if (word.empty() || word.size() > text.size()) return ranges;
  const std::string upperText = platform::UpperCase1252(text);
  const std::string upperWord = platform::UpperCase1252(word);
  // Going on right after each hit is the same as testing every position and skipping the
  // length of the word after a match.
  std::size_t at = FindPlain(upperText, upperWord, 0);
  while (at != kNotFound) {
    ranges.push_back(Range{static_cast<int>(at), static_cast<int>(upperWord.size())});
    at = FindPlain(upperText, upperWord, at + upperWord.size());
  }
  return ranges;
}

}  // namespace qv::datasets
