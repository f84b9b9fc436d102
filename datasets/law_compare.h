#pragma once

// The changes between two texts of one law, article by article, in the Markdown that
// `importa` writes. What matters is the text in force: page forms, amendment notes and
// revocation notes alone change nothing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

enum class ChangeKind { kIncluido, kAlterado, kRevogado, kRemovido };

// "incluído", "alterado", "revogado", "removido"
const char* ChangeKindName(ChangeKind kind);

struct ArticleChange {
  ChangeKind kind;
  std::string part;   // the top-level part the article belongs to (empty for the law's main body), UTF-8
  std::string label;  // normalised label, "Art. 121-B", UTF-8
};

struct LawComparison {
  std::vector<ArticleChange> changes;  // in the order of the new text, then labels removed in old order
  std::size_t oldArticles = 0;
  std::size_t newArticles = 0;
  std::string oldTitle, newTitle;  // the law's title line of each text (for "same law" checks)
};

// Compares two law texts in the Markdown that `importa` writes (UTF-8).
LawComparison CompareLawTexts(std::string_view oldMarkdown, std::string_view newMarkdown);

}  // namespace qv::datasets
