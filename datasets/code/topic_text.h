#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

// What follows the header when a key has no text: font 0, 14 points, bold.
inline constexpr std::string_view kErrorBody = "\\f0\\fs28\\b Erro no arquivo de dados\\b0}";

// The topic document for `key`: headerText + body + "}", or headerText + kErrorBody.
std::string ExtractTopic(std::string_view dataText, std::string_view headerText, std::string_view key);

struct Range {
  int start = 0;  // 0-based
  int length = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

// Every place of `word` in `text`, upper-cased both, left to right, never overlapping.
std::vector<Range> HighlightRanges(std::string_view text, std::string_view word);

}  // namespace qv::datasets
