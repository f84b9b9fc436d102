#pragma once

// UTF-8 for the model's names and UTF-16 for its text, each way without loss: a lone
// surrogate travels as its own three-byte sequence.

#include <string>
#include <string_view>

namespace qv::platform {

std::string Utf8FromUtf16(std::u16string_view text);
// Bytes that are not UTF-8 read as U+FFFD each.
std::u16string Utf16FromUtf8(std::string_view text);

// The Windows-1252 byte of a code unit, or -1 when the code page cannot hold it.
int CodeUnitTo1252(char16_t unit);

}  // namespace qv::platform
