#pragma once

// A law page's blocks turned into a law in Markdown, in the convention ParseLawMarkdown reads:
// the structure comes from the text (PARTE, LIVRO, TÍTULO, CAPÍTULO, Seção, Subseção and the
// article labels), never from the page's tags.

#include <string>
#include <vector>

#include "law_page.h"

namespace qv::datasets {

struct ImportWarning {
  int line = 0;         // 1-based line in the page
  std::string message;  // Portuguese
};

struct ImportSummary {
  int articles = 0;         // article topics written
  int headings = 0;         // structure headings written
  int struckDropped = 0;    // struck passages the page reader left out
  int repeatsResolved = 0;  // earlier copies of a label that stood twice in a row, dropped
  int unrecognised = 0;     // blocks that fit no rule (each one also warned)
};

struct ImportResult {
  std::string markdown;  // UTF-8
  ImportSummary summary;
  std::vector<ImportWarning> warnings;
  std::string error;  // Portuguese, empty on success
};

// Fails only when the page holds no article at all.
ImportResult ImportLaw(const LawPage& page);

}  // namespace qv::datasets
