#pragma once

// One finding of the check of a data folder.

#include <string>

namespace qv::datasets {

struct Finding {
  enum class Kind { kProblem, kWarning };
  Kind kind = Kind::kProblem;
  std::string file;   // the file's name in the data folder
  std::string place;  // "entrada 3", "tópico 3-2", "linha 12"; empty for the file as a whole
  std::string text;   // what is wrong, in Portuguese
};
// Every text of a finding is UTF-8; names and keys from the data are converted from Windows-1252.

// Findings of one kind in one file past this many are counted in a last finding of their own.
inline constexpr int kMaxFindingsPerCheck = 50;

}  // namespace qv::datasets
