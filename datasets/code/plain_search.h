#pragma once

#include <string_view>

#include "os.h"

namespace qv::datasets {

// The first place of `needle` in `haystack` at or after `from`, byte for byte; npos when there
// is none or the needle is empty. When the needle's first byte does not come back inside it, a
// failed comparison never passes the next candidate place, so the plain find of the standard
// library (memchr, then compare) stays linear and is the fastest here: markers and most words
// are of that kind. Other needles go to the system's linear search (memmem where there is one).
inline std::size_t FindPlain(std::string_view haystack, std::string_view needle, std::size_t from = 0) {
  if (needle.empty() || from > haystack.size() || needle.size() > haystack.size() - from) {
    return std::string_view::npos;
  }
  if (needle.find(needle.front(), 1) == std::string_view::npos) return haystack.find(needle, from);
  const char* hit = platform::os::FindBytes(haystack.substr(from), needle);
  return hit == nullptr ? std::string_view::npos : static_cast<std::size_t>(hit - haystack.data());
}

}  // namespace qv::datasets
