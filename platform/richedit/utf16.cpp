/*
 * Converts between UTF-8 and UTF-16 using AppendUtf8 and DecodeUtf8, with surrogate code points
 * allowed through so that lone surrogates survive both directions.
 */
#include "utf16.h"

namespace qv::platform {

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    // On success DecodeUtf8 moves i past what it read. On failure the loop itself skips exactly
    // one byte and writes U+FFFD.
    const std::optional<char32_t> cp = DecodeUtf8(text, i, /*allowSurrogates=*/true);
    if (!cp) {
      out.push_back(0xFFFD);
      ++i;
    } else if (*cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((*cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((*cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(*cp));
    }
  }
  return out;
}

}  // namespace qv::platform
