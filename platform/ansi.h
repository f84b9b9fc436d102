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
// The same for a UTF-16 code unit, -1 when the code page cannot hold it.
int CodeUnitTo1252(char16_t unit);
// UTF-16 text in Windows-1252; each character the code page cannot hold (a pair of
// surrogates is one character) becomes `replacement`.
std::string Utf16To1252(std::u16string_view text, char replacement);

// The one UTF-8 decoder: the code point at `i`, which then moves past it; nothing, with `i`
// unchanged, for a malformed, overlong, surrogate or out-of-range sequence. With
// `allowSurrogates` an encoded surrogate is decoded like any code point, so that a lone one
// can travel through UTF-8.
std::optional<char32_t> DecodeUtf8(std::string_view text, std::size_t& i, bool allowSurrogates = false);
// The byte offset of the first byte that does not begin a valid UTF-8 character (as DecodeUtf8
// reads it), npos when the text is valid UTF-8.
std::size_t FirstInvalidUtf8(std::string_view text);
bool IsUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (a surrogate included).
void AppendUtf8(std::string& out, char32_t codePoint);

std::string Utf8From1252(std::string_view text);
// Nothing when the text is not valid UTF-8 or holds a character Windows-1252 cannot hold.
std::optional<std::string> Utf8To1252(std::string_view utf8);
// The same, with '?' for each byte that begins no UTF-8 character and each character the code
// page cannot hold.
std::string Utf8To1252Lossy(std::string_view utf8);

}  // namespace qv::platform
