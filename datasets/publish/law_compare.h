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

// "incluído", "alterado", "revogado", "removido": the one place the kinds are named.
const char* ChangeKindName(ChangeKind kind);
// "1 incluído", "2 alterados".
std::string ChangeCount(std::size_t n, ChangeKind kind);

struct ArticleChange {
  ChangeKind kind;
  std::string part;   // the top-level part the article belongs to (empty for the law's main body), UTF-8
  std::string label;  // normalised label, "Art. 121-B", UTF-8
};

struct LawComparison {
  std::vector<ArticleChange> changes;  // in the order of the new text, then labels removed in old order
  std::size_t oldArticles = 0;         // distinct labels of each text (within each part)
  std::size_t newArticles = 0;
  std::string oldTitle, newTitle;  // the law's title line of each text (for "same law" checks)
  // Why a text could not be read as a law (Portuguese, empty when it could), and its line.
  // A text that cannot be read counts as one without articles.
  std::string oldError, newError;
  int oldErrorLine = 0, newErrorLine = 0;
};

// Compares two law texts in the Markdown that `importa` writes (UTF-8).
//
// A top-level part is one that numbers its articles anew: a "# " heading after the law's
// title that is not one of the law's own divisions (PARTE, LIVRO, TÍTULO, ...), such as the
// ADCT or the code a decree-law approves. Its name is the heading without its notes.
LawComparison CompareLawTexts(std::string_view oldMarkdown, std::string_view newMarkdown);

// The short name of a part in a change line: the initials of a name in capitals with three
// words or more besides "DA", "DE", "DOS"... ("ATO DAS DISPOSIÇÕES CONSTITUCIONAIS
// TRANSITÓRIAS" is "ADCT", "CONSOLIDAÇÃO DAS LEIS DO TRABALHO" is "CLT"), else the name
// itself ("ANEXO I").
std::string PartShortName(std::string_view part);

// "incluído: Art. 121-B", or with the part's short name, "incluído: ADCT, Art. 137".
std::string ChangeLine(const ArticleChange& change);

}  // namespace qv::datasets
