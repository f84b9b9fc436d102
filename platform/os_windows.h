#pragma once

// Conversions at the Windows side of the seam (os.h), for the few Windows-only units that call
// the system themselves.

#include <optional>
#include <string>
#include <string_view>

namespace qv::platform::os {

// The UTF-16 form of a UTF-8 path; nothing for bytes that are not UTF-8 or hold a zero.
std::optional<std::wstring> Wide(std::string_view utf8);

// The UTF-8 form of UTF-16 text; nothing for an unpaired surrogate.
std::optional<std::string> Utf8(std::wstring_view wide);

}  // namespace qv::platform::os
