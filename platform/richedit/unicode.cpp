/*
 * Converts text between UTF-8 and UTF-16, and finds the Windows-1252 byte for a UTF-16 code unit.
 * The byte lookup answers ASCII and U+00A0 to U+00FF directly, and reads everything else from a
 * reverse table built on first use from CodePointFrom1252. The UTF-8 decoder replaces each bad
 * byte with U+FFFD and resumes at the next byte. Both directions pass surrogate code points
 * through unpaired.
 */
#include "platform/richedit/unicode.h"

#include <array>
#include <cstdint>

#include "platform/ansi.h"

namespace qv::platform {
namespace {

// The byte of each code unit up to U+2122 (the highest the code page holds) that is not ASCII.
constexpr std::size_t kTableSize = 0x2200;

const std::array<std::uint8_t, kTableSize>& HighBytes() {
  // Built once, on the first call. A 0 entry means no byte; this is never ambiguous, because only
  // bytes 0x80 to 0xFF are stored.
  static const std::array<std::uint8_t, kTableSize> table = [] {
    std::array<std::uint8_t, kTableSize> t{};
    for (int b = 0x80; b < 256; ++b) {
      const char32_t cp = CodePointFrom1252(static_cast<unsigned char>(b));
      if (cp < kTableSize) t[cp] = static_cast<std::uint8_t>(b);
    }
    return t;
  }();
  return table;
}

}  // namespace

int CodeUnitTo1252(char16_t unit) {
  if (unit < 0x80) return unit;
  if (unit >= 0xA0 && unit <= 0xFF) return unit;
  // Code units at or above the table's end have no byte.
  if (unit >= kTableSize) return -1;
  const std::uint8_t byte = HighBytes()[unit];
  return byte == 0 ? -1 : byte;
}

std::string Utf8FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    // A high surrogate joins only a low surrogate directly after it; a lone surrogate falls
    // through and is written as a three-byte sequence. For example, D83D DE00 gives 0x1F600, which
    // is written F0 9F 98 80.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::u16string Utf16FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
      least = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The whole sequence must fit in the text, so a truncated one fails here before any byte past
    // the end is read.
    bool ok = i + static_cast<std::size_t>(extra) < text.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (next & 0x3F);
      }
    }
    // least rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so it becomes U+FFFD
    // and the lone 80 that follows becomes a second one. Surrogate code points are not rejected.
    if (!ok || cp < least || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (cp >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace qv::platform
