#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::platform {

// Windows-1252 upper-casing, byte for byte and length-preserving: a-z to A-Z, 0xE0-0xFE
// (but 0xF7) to 0xC0-0xDE, and 0x9A, 0x9C, 0x9E, 0xFF to 0x8A, 0x8C, 0x8E, 0x9F.
char UpperChar1252(char c);
std::string UpperCase1252(std::string_view text);
void UpperCase1252InPlace(std::string& text);

// Unicode code point of one Windows-1252 byte (the five unassigned bytes map to the C1
// controls of the same value, as Windows does).
char32_t CodePointFrom1252(unsigned char byte);
// The Windows-1252 byte of a code point, or nothing when the code page cannot hold it.
std::optional<unsigned char> CodePointTo1252(char32_t codePoint);

// Decodes the UTF-8 character at `i` and moves `i` past it; nothing (and `i` unchanged) for a
// malformed, overlong, surrogate or out-of-range sequence.
std::optional<char32_t> DecodeUtf8(std::string_view s, std::size_t& i);

std::string Utf8From1252(std::string_view text);
// Nothing when the text is not valid UTF-8 or holds a character Windows-1252 cannot hold.
std::optional<std::string> Utf8To1252(std::string_view utf8);

}  // namespace qv::platform
