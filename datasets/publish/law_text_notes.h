// The characters and the notes of a law's text in UTF-8, as the comparison of two texts reads
// them: code points, blanks, letters folded to ASCII, the site's notes in parentheses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets::law_text {

using std::string_view;

struct CodePoint {
  char32_t value = 0;
  std::size_t size = 1;
};

enum class NoteKind { kText, kAmendment, kRevocation };

struct Parenthesis {
  std::size_t open = 0;
  std::size_t close = string_view::npos;  // npos when nothing closes it
};

CodePoint At(string_view s, std::size_t i);
bool IsBlankPoint(char32_t c);
bool IsInvisible(char32_t c);
bool IsDashPoint(char32_t c);
char BaseChar(char32_t c);
bool IsLetterPoint(char32_t c);
std::size_t MatchFolded(string_view s, std::size_t at, string_view words);
bool LetterAt(string_view s, std::size_t i);
std::size_t SkipBlanks(string_view s, std::size_t i);
std::vector<std::string> FirstWords(string_view s);
NoteKind ClassifyParenthesis(string_view inside);
std::size_t ShortNoteAt(string_view s, std::size_t at);
std::vector<Parenthesis> Parentheses(string_view s);
std::size_t SkipShortNotes(string_view s, std::size_t i);
std::size_t BareReferenceBytes(string_view s);
std::size_t GluedLabelBytes(string_view s, std::size_t i);

}  // namespace qv::datasets::law_text
