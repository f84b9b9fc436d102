#pragma once

#include <cstring>
#include <string_view>

namespace qv::datasets {

// The first place of `needle` in `haystack` at or after `from`, byte for byte; npos when there
// is none or the needle is empty. When the needle's first byte does not come back inside it, a
// failed comparison never passes the next candidate place, so the plain find of the standard
// library (memchr, then compare) stays linear and is the fastest here: markers and most words
// are of that kind. Other needles go to memmem, which is linear for any.
inline std::size_t FindPlain(std::string_view haystack, std::string_view needle, std::size_t from = 0) {
  if (needle.empty() || from > haystack.size() || needle.size() > haystack.size() - from) {
    return std::string_view::npos;
  }
  if (needle.find(needle.front(), 1) == std::string_view::npos) return haystack.find(needle, from);
  const void* hit = ::memmem(haystack.data() + from, haystack.size() - from, needle.data(), needle.size());
  return hit == nullptr ? std::string_view::npos
                        : static_cast<std::size_t>(static_cast<const char*>(hit) - haystack.data());
}

}  // namespace qv::datasets
