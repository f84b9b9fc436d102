#include "article_lookup.h"

#include <cstddef>

#include "dataset.h"

namespace qv::datasets {
namespace {

constexpr std::size_t kMaxSuffixLetters = 3;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The ordinal marks of "5º": the masculine ordinal, the degree sign and the letter o.
bool IsOrdinal(char c) { return c == '\xBA' || c == '\xB0' || c == '\xAA' || c == 'o' || c == 'O'; }

struct Cursor {
  std::string_view text;
  std::size_t i = 0;

  bool AtEnd() const { return i >= text.size(); }
  char Peek(std::size_t ahead = 0) const { return i + ahead < text.size() ? text[i + ahead] : '\0'; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text[i])) ++i;
  }
  // Consumes `word` when the text goes on with it, without regard to ASCII case.
  bool Take(std::string_view word) {
    if (text.size() - i < word.size()) return false;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (Upper(text[i + k]) != Upper(word[k])) return false;
    }
    i += word.size();
    return true;
  }
  std::size_t LettersAhead() const {
    std::size_t n = 0;
    while (IsAsciiLetter(Peek(n))) ++n;
    return n;
  }
};

// "art", "art.", "artigo", followed by blanks; true when there was such a prefix.
bool TakePrefix(Cursor& at) {
  const std::size_t start = at.i;
  if (at.Take("artigo") || at.Take("art")) {
    if (at.Peek() == '.') ++at.i;
    if (IsDigit(at.Peek()) || IsBlank(at.Peek())) {
      at.SkipBlanks();
      return true;
    }
  }
  at.i = start;
  return false;
}

// The number with its thousands dots removed and leading zeros dropped; empty when none.
std::string TakeNumber(Cursor& at) {
  std::string number;
  while (!at.AtEnd()) {
    const char c = at.Peek();
    if (IsDigit(c)) {
      if (!(number.empty() && c == '0')) number += c;
      ++at.i;
      continue;
    }
    // A dot between digits groups thousands; any other dot ends the number.
    if (c == '.' && IsDigit(at.Peek(1)) && at.i > 0 && IsDigit(at.text[at.i - 1])) {
      ++at.i;
      continue;
    }
    break;
  }
  return number;
}

void TakeOrdinal(Cursor& at) {
  if (!IsOrdinal(at.Peek())) return;
  // "5o" is an ordinal, "5os" is no label: a letter o counts only when no letter follows.
  if ((at.Peek() == 'o' || at.Peek() == 'O') && IsAsciiLetter(at.Peek(1))) return;
  ++at.i;
}

std::string WithSuffix(std::string number, std::string_view letters) {
  if (letters.empty()) return number;
  number += '-';
  for (char c : letters) number += Upper(c);
  return number;
}

// Compares two topic keys in the order of the tree (component by component, numerically).
bool EarlierInTree(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    std::size_t endA = a.find('-', i);
    std::size_t endB = b.find('-', j);
    if (endA == std::string_view::npos) endA = a.size();
    if (endB == std::string_view::npos) endB = b.size();
    const std::string_view partA = a.substr(i, endA - i);
    const std::string_view partB = b.substr(j, endB - j);
    // Without leading zeros, the longer number is the greater.
    if (partA.size() != partB.size()) return partA.size() < partB.size();
    if (partA != partB) return partA < partB;
    i = endA + 1;
    j = endB + 1;
  }
  return a.size() < b.size();
}

}  // namespace

std::string_view VolumeStem(std::string_view baseName) {
  const std::size_t dash = baseName.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= baseName.size()) return {};
  const std::string_view number = baseName.substr(dash + 1);
  if (number[0] == '0') return {};
  for (char c : number) {
    if (!IsDigit(c)) return {};
  }
  return baseName.substr(0, dash);
}

std::string NormalizeTypedArticle(std::string_view typed) {
  Cursor at{typed};
  at.SkipBlanks();
  TakePrefix(at);
  if (!IsDigit(at.Peek())) return {};
  std::string number = TakeNumber(at);
  if (number.empty()) number.push_back('0');  // "000" is article zero
  TakeOrdinal(at);
  while (IsBlank(at.Peek()) || at.Peek() == '-') ++at.i;
  const std::size_t letters = at.LettersAhead();
  if (letters > kMaxSuffixLetters) return {};
  const std::string_view suffix = typed.substr(at.i, letters);
  at.i += letters;
  at.SkipBlanks();
  if (at.Peek() == '.') ++at.i;
  at.SkipBlanks();
  if (!at.AtEnd()) return {};
  return WithSuffix(std::move(number), suffix);
}

std::string NormalizeTitleArticle(std::string_view title) {
  Cursor at{title};
  at.SkipBlanks();
  if (!TakePrefix(at) || !IsDigit(at.Peek())) return {};
  std::string number = TakeNumber(at);
  if (number.empty()) number.push_back('0');  // "000" is article zero
  TakeOrdinal(at);
  const std::size_t dash = at.Peek() == '-' ? 1 : 0;
  at.i += dash;
  const std::size_t letters = at.LettersAhead();
  if (letters == 0 || letters > kMaxSuffixLetters) return number;
  return WithSuffix(std::move(number), title.substr(at.i, letters));
}

std::string FindArticle(const platform::IniFile& index, std::string_view typed) {
  const std::string wanted = NormalizeTypedArticle(typed);
  if (wanted.empty()) return {};
  std::string found;
  for (const platform::IniFile::Entry& entry : index.Entries(IndexFile::kSection).entries) {
    if (entry.shadowed || entry.value.empty() || !IsTopicKey(entry.key)) continue;
    if (!found.empty() && !EarlierInTree(entry.key, found)) continue;
    if (NormalizeTitleArticle(entry.value) == wanted) found = entry.key;
  }
  return found;
}

ArticleTable::ArticleTable(const platform::IniFile& index) {
  for (const platform::IniFile::Entry& entry : index.Entries("indice").entries) {
    if (entry.shadowed || entry.value.empty() || !IsTopicKey(entry.key)) continue;
    std::string label = NormalizeTitleArticle(entry.value);
    if (label.empty()) continue;
    auto [at, added] = topics_.try_emplace(std::move(label));
    if (added || EarlierInTree(entry.key, at->second.key)) at->second = Topic{entry.key, entry.value};
  }
}

const ArticleTable::Topic* ArticleTable::Find(std::string_view typed) const {
  const std::string wanted = NormalizeTypedArticle(typed);
  return wanted.empty() ? nullptr : FindNormalized(wanted);
}

const ArticleTable::Topic* ArticleTable::FindNormalized(const std::string& label) const {
  const auto at = topics_.find(label);
  return at == topics_.end() ? nullptr : &at->second;
}

std::vector<int> VolumesOf(const std::vector<std::string>& baseNames, int current) {
  if (current < 0 || current >= static_cast<int>(baseNames.size())) return {};
  std::vector<int> volumes{current};
  const std::string_view stem = VolumeStem(baseNames[current]);
  if (stem.empty()) return volumes;
  auto sameLaw = [&](int i) { return VolumeStem(baseNames[i]) == stem; };
  int first = current;
  while (first > 0 && sameLaw(first - 1)) --first;
  for (int i = first; i < static_cast<int>(baseNames.size()) && (i == current || sameLaw(i)); ++i) {
    if (i != current) volumes.push_back(i);
  }
  return volumes;
}

}  // namespace qv::datasets
