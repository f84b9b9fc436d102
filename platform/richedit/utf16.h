#pragma once

// UTF-8 for the model's names and UTF-16 for its text, each way without loss: a lone
// surrogate travels as its own three-byte sequence.

#include <string>
#include <string_view>

#include "ansi.h"  // the Windows-1252 codec the engine uses beside these

namespace qv::platform {

std::string Utf8FromUtf16(std::u16string_view text);
// Bytes that are not UTF-8 read as U+FFFD each.
std::u16string Utf16FromUtf8(std::string_view text);

}  // namespace qv::platform
