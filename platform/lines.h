#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qv::platform {

// The one splitter of text into lines: a line ends at CR LF, LF or a lone CR, and a line end
// at the very end of the text starts no line. The next CR and the next LF are each found once
// and kept until a line passes them, so a walk costs one pass over the text.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text);

  // The next line, without its end; false after the last.
  bool Next(std::string_view& line);
  // True when the text ends with a line end (so that a reader of paragraphs sees one more).
  bool EndsWithLineEnd() const { return endsWithLineEnd_; }

 private:
  const char* Find(const char* from, char ch) const;

  const char* at_;
  const char* end_;
  const char* nextCr_;
  const char* nextLf_;
  bool endsWithLineEnd_ = false;
};

// Every line of `text` at once, as LineCursor walks them.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace qv::platform
