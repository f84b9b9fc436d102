/*
 * Converts text between Windows-1252 bytes, UTF-16 code units and UTF-8, and upper-cases 1252
 * text, using two lookup tables built at compile time. kUpper maps each byte to its upper-case
 * byte. kUnitBytes turns a code unit back into its byte; it is built from the same kHighControls
 * that CodePointFrom1252 reads, so the two directions agree. DecodeUtf8 is the only UTF-8 reader.
 * The strict, lossy and checking conversions all step through the text with it, and differ only in
 * what they do when it returns nothing.
 */
#include "ansi.h"

#include <array>
#include <cstdint>

namespace qv::platform {
namespace {

constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  // Starts as the identity, so every byte not changed below (digits, punctuation, controls) maps
  // to itself and the length never changes.
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (int b = 'a'; b <= 'z'; ++b) table[b] = static_cast<unsigned char>(b - 0x20);
  // This block lies exactly 0x20 above its capitals, as ASCII does; 0xF7 keeps its own value.
  for (int b = 0xE0; b <= 0xFE; ++b) {
    if (b != 0xF7) table[b] = static_cast<unsigned char>(b - 0x20);
  }
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

// 0x80-0x9F; the five bytes the code page leaves unassigned stand for the C1 control of the
// same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The byte of each code unit up to U+2122 (the highest the code page holds) that is not
// ASCII; 0 where the code page holds none.
constexpr std::size_t kUnitTableSize = 0x2200;

constexpr std::array<std::uint8_t, kUnitTableSize> MakeUnitTable() {
  std::array<std::uint8_t, kUnitTableSize> table{};
  // Bytes 0xA0-0xFF equal their code points. Code units 0x80-0x9F are not filled here: they map to
  // a byte only when kHighControls lists them.
  for (std::size_t b = 0xA0; b < 0x100; ++b) table[b] = static_cast<std::uint8_t>(b);
  // Entry k stands for byte 0x80 + k, so each listed code unit maps back to that byte.
  for (std::size_t k = 0; k < kHighControls.size(); ++k) table[kHighControls[k]] = static_cast<std::uint8_t>(0x80 + k);
  return table;
}

constexpr std::array<std::uint8_t, kUnitTableSize> kUnitBytes = MakeUnitTable();

}  // namespace

char UpperChar1252(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }

std::string UpperCase1252(std::string_view text) {
  std::string result(text);
  UpperCase1252InPlace(result);
  return result;
}

void UpperCase1252InPlace(std::string& text) {
  for (char& c : text) c = static_cast<char>(kUpper[static_cast<unsigned char>(c)]);
}

char32_t CodePointFrom1252(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

int CodeUnitTo1252(char16_t unit) {
  // ASCII, NUL included, is answered before the lookup, which lets a table entry of 0 mean "no
  // byte".
  if (unit < 0x80) return unit;
  if (unit >= kUnitTableSize || kUnitBytes[unit] == 0) return -1;
  return kUnitBytes[unit];
}

std::optional<unsigned char> CodePointTo1252(char32_t codePoint) {
  // A cast above 0xFFFF would wrap onto an unrelated code unit, so such values are refused first.
  if (codePoint > 0xFFFF) return std::nullopt;
  const int byte = CodeUnitTo1252(static_cast<char16_t>(codePoint));
  if (byte < 0) return std::nullopt;
  return static_cast<unsigned char>(byte);
}

std::string Utf16To1252(std::u16string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    // A character beyond the Basic Multilingual Plane is one character: one replacement.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    const int byte = CodeUnitTo1252(unit);
    out.push_back(byte < 0 ? replacement : static_cast<char>(byte));
  }
  return out;
}

// Example: U+00E9 is below 0x800, so it gives 0xC0 | 0x03 = 0xC3, then 0x80 | 0x29 = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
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

std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i, bool allowSurrogates) {
  if (i >= s.size()) return std::nullopt;
  const auto lead = static_cast<unsigned char>(s[i]);
  if (lead < 0x80) {
    ++i;
    return lead;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  // 0xC0 and 0xC1 could only begin overlong two-byte forms, and 0xF5 and above only values past
  // 0x10FFFF, so those lead bytes fail here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  // The lead byte needs `extra` bytes after it. With E2 82 at the end, 2 <= 2, so the sequence
  // fails and `i` stays put.
  if (s.size() - i <= static_cast<std::size_t>(extra)) return std::nullopt;
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (next & 0x3F);
  }
  // `minimum` catches overlong forms that the lead-byte ranges let through. For example, E0 80 80
  // decodes to 0, which is below 0x800.
  if (cp < minimum || cp > 0x10FFFF || (!allowSurrogates && cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += static_cast<std::size_t>(extra) + 1;
  return cp;
}

std::string Utf8From1252(std::string_view text) {
  std::string out;
  // ASCII stays one byte while high bytes take two or three, so this is an estimate, not a bound.
  out.reserve(text.size() + text.size() / 2);
  for (char c : text) AppendUtf8(out, CodePointFrom1252(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> Utf8To1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> cp = DecodeUtf8(utf8, i);
    if (!cp) return std::nullopt;
    const std::optional<unsigned char> byte = CodePointTo1252(*cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

std::string Utf8To1252Lossy(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> cp = DecodeUtf8(utf8, i);
    if (!cp) {
      ++i;
      out += '?';
      continue;
    }
    const std::optional<unsigned char> byte = CodePointTo1252(*cp);
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

bool IsUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

std::size_t FirstInvalidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (!DecodeUtf8(text, i)) {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace qv::platform
