/*
 * Walks text line by line without copying. Each line is a view into the caller's text, so that
 * text must outlive the cursor and every view that SplitLines returns.
 */
#include "lines.h"

#include <cstring>

namespace qv::platform {

LineCursor::LineCursor(std::string_view text)
    : at_(text.data()), end_(text.data() + text.size()), nextCr_(Find(at_, '\r')), nextLf_(Find(at_, '\n')) {
  endsWithLineEnd_ = !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

const char* LineCursor::Find(const char* from, char ch) const {
  if (from >= end_) return end_;
  const void* hit = std::memchr(from, ch, static_cast<std::size_t>(end_ - from));
  return hit == nullptr ? end_ : static_cast<const char*>(hit);
}

bool LineCursor::Next(std::string_view& line) {
  if (at_ >= end_) return false;
  // A cached hit behind at_ belongs to a line already passed, so only then is it searched again.
  if (nextCr_ < at_) nextCr_ = Find(at_, '\r');
  if (nextLf_ < at_) nextLf_ = Find(at_, '\n');
  const char* const lineEnd = nextCr_ < nextLf_ ? nextCr_ : nextLf_;
  line = std::string_view(at_, static_cast<std::size_t>(lineEnd - at_));
  if (lineEnd == end_) {
    at_ = end_;
  } else {
    // CR LF counts as one line end: in "a\r\nb" the next line starts at b, index 3.
    at_ = (*lineEnd == '\r' && lineEnd + 1 < end_ && lineEnd[1] == '\n') ? lineEnd + 2 : lineEnd + 1;
  }
  return true;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::string_view line;
  for (LineCursor cursor(text); cursor.Next(line);) lines.push_back(line);
  return lines;
}

}  // namespace qv::platform
