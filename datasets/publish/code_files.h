#pragma once

// The four files of a code built from a law read by ParseLawMarkdown: the one place that
// decides how a law's text is written into them.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "law_markdown.h"

namespace qv::datasets {

// The bytes of a code's files, Windows-1252 with CR LF.
struct CodeFiles {
  std::string index;   // .idx
  std::string header;  // .hdr
  std::string data;    // .dat
  std::string search;  // .prc
};

// A character that Windows-1252 cannot hold: shown through "\uN?", not found by the search.
struct MissingCharacter {
  char32_t codePoint = 0;
  int count = 0;
  int firstLine = 0;
};

CodeFiles BuildCodeFiles(const LawCode& code, std::vector<MissingCharacter>& missing);

// Counts the characters that Windows-1252 lacks into a list, once per character.
class Missing {
 public:
  explicit Missing(std::vector<MissingCharacter>& list) : list_(list) {}
  void Add(char32_t codePoint, int line);

 private:
  std::vector<MissingCharacter>& list_;
  std::map<char32_t, std::size_t> where_;
};

// Plain Windows-1252 for the search text and the index; a character the code page lacks
// becomes "?" (and is counted when `missing` is given), a control character a blank.
std::string Plain1252(std::string_view utf8, Missing* missing, int line);

// One line that the profile reader gives back as it is, never empty.
std::string IniLine(std::string_view value);

}  // namespace qv::datasets
