#pragma once

// Checks and conversions of the notes' UTF-8 texts. FoldForSearch and LawKey, which the reader
// and the export use too, are declared in notes_store.h.

#include <string>
#include <string_view>

namespace qv::notes {

bool IsUtf8(std::string_view text);

// Windows-1252 for the label readers of the data files; what 1252 lacks becomes '?'.
std::string To1252Lossy(std::string_view utf8);

// True when `text` holds nothing but blanks.
bool BlankOnly(std::string_view text);

}  // namespace qv::notes
