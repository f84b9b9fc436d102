#pragma once

// The check of a data folder for the people who publish codes: everything in it that the
// reader would get wrong, each as one finding.

#include <string>
#include <vector>

#include "platform/files.h"

namespace qv::datasets {

struct Finding {
  enum class Kind { kProblem, kWarning };
  Kind kind = Kind::kProblem;
  std::string file;   // the file's name in the data folder
  std::string place;  // "entrada 3", "tópico 3-2", "linha 12"; empty for the file as a whole
  std::string text;   // what is wrong, in Portuguese
};
// Every text of a finding is UTF-8; names and keys from the data are converted from Windows-1252.

// The catalogue and every code that it lists before its end.
std::vector<Finding> VerifyFolder(const std::string& dataFolder);

// One code's four files, whether or not the catalogue lists it.
std::vector<Finding> VerifyCode(const std::string& dataFolder, const std::string& baseName);

// Bytes of a header, data or search text that are looked at: enough past the reader's limit
// to tell what lies beyond it, and never more.
inline constexpr std::size_t kVerifyReadCap = platform::kMaxWholeFileBytes + (3u << 20);
inline constexpr std::size_t kVerifySearchReadCap = platform::kMaxTextFileBytes + (1u << 20);

// Findings of one kind in one file past this many are counted in a last finding of their own.
inline constexpr int kMaxFindingsPerCheck = 50;

}  // namespace qv::datasets
