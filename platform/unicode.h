#pragma once

#include <string>
#include <string_view>

namespace qv::platform {

// Canonical composition (NFC) as far as Windows-1252 reaches: a letter followed by combining
// marks becomes the precomposed letter when that letter is one the code page has (Latin-1's,
// and Š š Ž ž Ÿ), and the canonical singletons whose NFC form the code page has (U+212B
// ANGSTROM SIGN to Å, U+212A KELVIN SIGN to K, ...) become that character. The marks left
// over after a composed letter follow in canonical order; marks after anything else pass as
// they are. What the table cannot settle exactly as NFC would (a letter the code page lacks,
// a mark of another block, a mark of a lower class first, a composite that NFC composes
// further) passes unchanged, and so do bytes that are not UTF-8. The table is our own, so
// that every system gives the same bytes.
std::string ComposeNfc(std::string_view utf8);

}  // namespace qv::platform
