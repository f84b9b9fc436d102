/*
 * Folds UTF-8 text so that words can be compared. FoldForSearch decodes code point by code point.
 * It drops combining accents and bytes that do not decode, lowers ASCII and Latin-1 letters
 * through FoldChar, and reduces each run of blanks to one space, with none at either end. LawKey
 * folds a law name only up to its first " (" or " —".
 */
#include "notes_text.h"

#include <algorithm>
#include <optional>

#include "ansi.h"
#include "notes_store.h"

namespace qv::notes {

namespace {

// Latin-1's letters without their accents, in lower case; 0 keeps the character lowered.
constexpr char kLatinBase[] = "aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0\0aaaaaa\0ceeeeiiii\0nooooo\0ouuuuy\0y";

char32_t FoldChar(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
  if (c >= 0xC0 && c <= 0xFF) {
    const char base = kLatinBase[c - 0xC0];
    if (base != '\0') return static_cast<char32_t>(base);
    // A character with no entry in the table is lowered by adding 0x20 only at 0xDE or below and
    // not at 0xD7; every other one is kept as it is.
    return c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
  }
  return c;
}

bool IsBlankPoint(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0xA0;
}

}  // namespace

bool BlankOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

std::string FoldForSearch(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  bool blank = false;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::optional<char32_t> decoded = platform::DecodeUtf8(utf8, i);
    if (!decoded) {
      ++i;
      continue;
    }
    const char32_t c = *decoded;
    if (c >= 0x300 && c <= 0x36F) continue;  // a combining accent of decomposed text
    if (IsBlankPoint(c)) {
      // The flag is set only after some character has been written, so leading blanks are dropped;
      // a trailing run sets it but nothing follows, so "  A  b " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    platform::AppendUtf8(out, FoldChar(c));
  }
  return out;
}

std::string LawKey(std::string_view law) {
  std::size_t end = law.size();
  for (std::string_view mark : {std::string_view(" ("), std::string_view(" \xE2\x80\x94")}) {
    const std::size_t at = law.find(mark);
    // The check at > 0 keeps a name that starts with a mark from being cut to an empty key.
    if (at != std::string_view::npos && at > 0) end = std::min(end, at);
  }
  return FoldForSearch(law.substr(0, end));
}

}  // namespace qv::notes
