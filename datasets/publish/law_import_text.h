#pragma once

// The text clean-up under the import of a law page: character classes, folding for matching
// words, blanks, quotation marks, dashes and the notes that end a block. All UTF-8.

#include <cstddef>
#include <string>
#include <string_view>

namespace qv::datasets::law_import {

using std::string_view;

// Longest block that can still be a heading's name.
constexpr std::size_t kMaxNameBytes = 300;
// How much of a block's start is folded to look for a heading word.
constexpr std::size_t kFoldBytes = 96;

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

// Any lower-case letter, ASCII or Latin-1 (U+00DF-U+00FF).
bool HasLowerCase(string_view s);
// The first character is an upper-case letter (ASCII or Latin-1).
bool StartsUpper(string_view s);

string_view TrimSpaces(string_view s);
std::size_t SkipSpaces(string_view s, std::size_t i);

// Lower case ASCII with the accents of Latin-1 letters folded, for matching words; at most
// limit bytes of s are read.
std::string Fold(string_view s, std::size_t limit);
// s starts with word, and the word ends there.
bool StartsWithWord(string_view s, string_view word);

// The length of the opening quotation mark at the start of s (" “ « ‘ '), or 0.
std::size_t OpeningQuoteAt(string_view s);
bool EndsWithClosingQuote(string_view s);
// The length of the dash at s[i] (- – — ‑), or 0.
std::size_t DashAt(string_view s, std::size_t i);

// The text without the notes in parentheses, the "(NR)" marks and the blanks and full stops
// that end it: what is left is the text the notes are about.
string_view WithoutTrailingNotes(string_view s);
// The text without the notes in parentheses that end it.
string_view WithoutNotes(string_view s);

// The start of a block for a warning, in guillemets.
std::string Excerpt(string_view s);

}  // namespace qv::datasets::law_import
