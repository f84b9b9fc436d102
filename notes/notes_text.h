#pragma once

// Checks and conversions of the notes' UTF-8 texts. FoldForSearch and LawKey, which the reader
// and the export use too, are declared in notes_store.h.

#include <string>
#include <string_view>

namespace qv::notes {

// True when `text` holds nothing but blanks.
bool BlankOnly(std::string_view text);

}  // namespace qv::notes
