#include "law_import_text.h"

#include <algorithm>

namespace qv::datasets::law_import {

namespace {

// A quoted excerpt shown in a warning.
constexpr std::size_t kQuoteChars = 60;

}  // namespace

// Any lower-case letter, ASCII or Latin-1 (U+00DF-U+00FF).
bool HasLowerCase(string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsLowerAscii(s[i])) return true;
    if (static_cast<unsigned char>(s[i]) == 0xC3 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x9F)
      return true;
  }
  return false;
}
string_view TrimSpaces(string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::size_t SkipSpaces(string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Lower case ASCII with the accents of Latin-1 letters folded, for matching words.
std::string Fold(string_view s, std::size_t limit) {
  std::string out;
  out.reserve(std::min(s.size(), limit));
  for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]) | 0x20;  // upper to lower
      char base = 0;
      if (d >= 0xA0 && d <= 0xA5) base = 'a';
      if (d == 0xA7) base = 'c';
      if (d >= 0xA8 && d <= 0xAB) base = 'e';
      if (d >= 0xAC && d <= 0xAF) base = 'i';
      if (d >= 0xB2 && d <= 0xB6) base = 'o';
      if (d >= 0xB9 && d <= 0xBC) base = 'u';
      if (base != 0) {
        out += base;
        ++i;
        continue;
      }
    }
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  }
  return out;
}

bool StartsWithWord(string_view s, string_view word) {
  if (!s.starts_with(word)) return false;
  if (s.size() == word.size()) return true;
  const char next = s[word.size()];
  return !IsLowerAscii(next) && !IsUpperAscii(next) && !IsDigit(next) && static_cast<unsigned char>(next) < 0x80;
}

// The first character is an upper-case letter (ASCII or Latin-1).
bool StartsUpper(string_view s) {
  if (s.empty()) return false;
  if (IsUpperAscii(s[0])) return true;
  if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xC3) {
    const auto d = static_cast<unsigned char>(s[1]);
    return d >= 0x80 && d <= 0x9E && d != 0x97;
  }
  return false;
}

// Opening quotation marks: " “ « ‘ '
std::size_t OpeningQuoteAt(string_view s) {
  if (s.starts_with("\"") || s.starts_with("'")) return 1;
  if (s.starts_with("\xE2\x80\x9C") || s.starts_with("\xE2\x80\x98")) return 3;
  if (s.starts_with("\xC2\xAB")) return 2;
  return 0;
}

bool EndsWithClosingQuote(string_view s) {
  return s.ends_with("\"") || s.ends_with("'") || s.ends_with("\xE2\x80\x9D") || s.ends_with("\xE2\x80\x99") ||
         s.ends_with("\xC2\xBB");
}

// The text without the notes in parentheses, the "(NR)" marks and the blanks and full stops
// that end it: what is left is the text the notes are about.
string_view WithoutTrailingNotes(string_view s) {
  for (;;) {
    s = TrimSpaces(s);
    if (s.ends_with(".")) {
      s.remove_suffix(1);
      continue;
    }
    if (!s.ends_with(")")) return s;
    // Nested parentheses are rare in notes; the last "(" is close enough and keeps this linear.
    const std::size_t open = s.rfind('(');
    if (open == string_view::npos || open == 0) return s;
    s = s.substr(0, open);
  }
}

// A dash between a label and its text: - – — ‑
std::size_t DashAt(string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '-') return 1;
  const string_view rest = s.substr(std::min(i, s.size()));
  if (rest.starts_with("\xE2\x80\x93") || rest.starts_with("\xE2\x80\x94") || rest.starts_with("\xE2\x80\x91"))
    return 3;
  return 0;
}

// The text without the notes in parentheses that end it.
string_view WithoutNotes(string_view s) {
  for (;;) {
    s = TrimSpaces(s);
    // The site's link to the date a change takes effect, after a note.
    if (s.ends_with(") Vigência")) s.remove_suffix(string_view(" Vigência").size());
    if (!s.ends_with(")")) return s;
    const std::size_t open = s.rfind('(');
    if (open == string_view::npos || open == 0) return s;
    s = s.substr(0, open);
  }
}

std::string Excerpt(string_view s) {
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < s.size() && chars < kQuoteChars) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return "\xC2\xAB" + std::string(s.substr(0, i)) + (i < s.size() ? "\xE2\x80\xA6" : "") + "\xC2\xBB";
}

}  // namespace qv::datasets::law_import
