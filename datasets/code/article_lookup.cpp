#include "article_lookup.h"

#include <algorithm>
#include <cstddef>

#include "ansi.h"
#include "dataset.h"

namespace qv::datasets {
namespace {

constexpr std::size_t kMaxSuffixLetters = 3;
// "359-M-A": groups of letters after the number, each joined by a dash.
constexpr int kMaxSuffixGroups = 3;
// Longer top-level titles are cut: a part's value stays a name, not a text.
constexpr std::size_t kMaxPartBytes = 120;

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
  for (int group = 0; group < kMaxSuffixGroups; ++group) {
    const std::size_t before = at.i;
    while (IsBlank(at.Peek()) || at.Peek() == '-') ++at.i;
    const std::size_t letters = at.LettersAhead();
    if (letters == 0) {
      at.i = before;
      break;
    }
    if (letters > kMaxSuffixLetters) return {};
    number = WithSuffix(std::move(number), typed.substr(at.i, letters));
    at.i += letters;
  }
  at.SkipBlanks();
  if (at.Peek() == '.') ++at.i;
  at.SkipBlanks();
  if (!at.AtEnd()) return {};
  return number;
}

std::string NormalizeTitleArticle(std::string_view title) {
  Cursor at{title};
  at.SkipBlanks();
  if (!TakePrefix(at) || !IsDigit(at.Peek())) return {};
  std::string number = TakeNumber(at);
  if (number.empty()) number.push_back('0');  // "000" is article zero
  TakeOrdinal(at);
  for (int group = 0; group < kMaxSuffixGroups; ++group) {
    // The first group may touch the number ("121A"); a later one follows a dash ("359-M-A").
    const std::size_t dash = at.Peek() == '-' ? 1 : 0;
    if (group > 0 && dash == 0) break;
    std::size_t count = 0;
    while (IsAsciiLetter(at.Peek(dash + count))) ++count;
    if (count == 0 || count > kMaxSuffixLetters) break;
    number = WithSuffix(std::move(number), title.substr(at.i + dash, count));
    at.i += dash + count;
  }
  return number;
}

std::string FindArticle(const platform::IniFile& index, std::string_view typed) {
  const ArticleTable table(index);
  const ArticleTable::Topic* topic = table.Find(typed);
  return topic != nullptr ? topic->key : std::string();
}

namespace {

// Capitals without accents, for comparing a typed name with a part's.
char FoldChar(char c) {
  const auto u = static_cast<unsigned char>(platform::UpperChar1252(c));
  if (u >= 0xC0 && u <= 0xC5) return 'A';
  if (u == 0xC7) return 'C';
  if (u >= 0xC8 && u <= 0xCB) return 'E';
  if (u >= 0xCC && u <= 0xCF) return 'I';
  if (u >= 0xD2 && u <= 0xD6) return 'O';
  if (u >= 0xD9 && u <= 0xDC) return 'U';
  return static_cast<char>(u);
}

// The words of a name, folded; blanks, dots and commas part them.
std::vector<std::string> FoldedWords(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    if (IsBlank(c) || c == '.' || c == ',') {
      if (!word.empty()) words.push_back(std::move(word));
      word.clear();
    } else {
      word += FoldChar(c);
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool IsJoiningWord(std::string_view w) {
  for (const std::string_view joining :
       {"DA", "DAS", "DE", "DO", "DOS", "E", "A", "O", "AS", "OS", "EM", "NA", "NO", "PARA"}) {
    if (w == joining) return true;
  }
  return false;
}

// The law's own divisions may stand at the top level without beginning a part.
bool IsDivisionTitle(std::string_view title) {
  const std::vector<std::string> words = FoldedWords(title.substr(0, 40));
  if (words.empty()) return false;
  const std::string& w = words.front();
  return w == "PARTE" || w == "LIVRO" || w == "TITULO" || w == "SUBTITULO" || w == "CAPITULO" || w == "SECAO" ||
         w == "SUBSECAO";
}

// A part's value from its top-level title: up to its first note, blanks made one, capitals.
std::string PartValue(std::string_view title) {
  title = title.substr(0, std::min(title.find('('), kMaxPartBytes));
  std::string value;
  for (const char c : title) {
    if (IsBlank(c)) {
      if (!value.empty() && value.back() != ' ') value += ' ';
    } else {
      value += platform::UpperChar1252(c);
    }
  }
  while (!value.empty() && value.back() == ' ') value.pop_back();
  return value;
}

std::string TopicOf(std::string_view part, std::string_view label) {
  std::string id(part);
  id += '\n';
  id += label;
  return id;
}

}  // namespace

std::string ShortNameOfPart(std::string_view part) {
  // Only a name all in capitals is taken for one with initials.
  for (const char c : part) {
    const auto u = static_cast<unsigned char>(c);
    if ((c >= 'a' && c <= 'z') || (u >= 0xDF && u != 0xF7)) return std::string(part);
  }
  std::string initials;
  for (const std::string& word : FoldedWords(part)) {
    for (const char c : word) {
      if (c < 'A' || c > 'Z') return std::string(part);
    }
    if (!IsJoiningWord(word)) initials += word.front();
  }
  return initials.size() >= 3 ? initials : std::string(part);
}

ArticleTable::ArticleTable(const platform::IniFile& index) {
  struct Found {
    const platform::IniFile::Entry* entry;
    std::string label;
  };
  std::vector<Found> articles;
  // The top-level topics, and which of them have children.
  std::vector<const platform::IniFile::Entry*> tops;
  std::unordered_map<std::string_view, bool> parents;
  const platform::IniFile::SectionEntries section = index.Entries(IndexFile::kSection);
  for (const platform::IniFile::Entry& entry : section.entries) {
    if (entry.shadowed || entry.value.empty() || !IsTopicKey(entry.key)) continue;
    const std::size_t dash = entry.key.find('-');
    if (dash == std::string::npos) {
      tops.push_back(&entry);
    } else {
      parents[std::string_view(entry.key).substr(0, dash)] = true;
    }
    std::string label = NormalizeTitleArticle(entry.value);
    if (!label.empty()) articles.push_back(Found{&entry, std::move(label)});
  }
  std::sort(tops.begin(), tops.end(), [](const auto* a, const auto* b) { return EarlierInTree(a->key, b->key); });
  // Parts in the order of the tree; the opening one first, with no top-level key.
  parts_.push_back(Part{std::string(kOpeningPart), {}, {}});
  for (const platform::IniFile::Entry* top : tops) {
    if (parents.contains(top->key) && !IsDivisionTitle(top->value) && NormalizeTitleArticle(top->value).empty()) {
      std::string value = PartValue(top->value);
      parts_.push_back(Part{value, top->key, std::move(value)});
    }
  }
  const auto partIndex = [&](std::string_view key) {
    const std::string_view first = key.substr(0, key.find('-'));
    std::size_t found = 0;
    for (std::size_t p = 1; p < parts_.size() && !EarlierInTree(first, parts_[p].first); ++p) found = p;
    return found;
  };
  std::vector<std::size_t> counts(parts_.size(), 0);
  std::vector<std::size_t> partOfArticle;
  partOfArticle.reserve(articles.size());
  for (const Found& found : articles) {
    partOfArticle.push_back(partIndex(found.entry->key));
    ++counts[partOfArticle.back()];
  }
  std::size_t body = 0;
  for (std::size_t p = 1; p < parts_.size(); ++p) {
    if (counts[p] > counts[body]) body = p;
  }
  parts_[body].value.clear();
  // A part that holds no article is no part of an article's identity.
  std::vector<Part> kept;
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    if (counts[p] > 0 || p == body) kept.push_back(parts_[p]);
  }
  for (std::size_t k = 0; k < articles.size(); ++k) {
    const std::string& part = parts_[partOfArticle[k]].value;
    auto [at, added] = topics_.try_emplace(TopicOf(part, articles[k].label));
    if (added || EarlierInTree(articles[k].entry->key, at->second.key)) {
      at->second = Topic{articles[k].entry->key, articles[k].entry->value, part};
    }
  }
  parts_ = std::move(kept);
}

const ArticleTable::Topic* ArticleTable::Find(std::string_view typed) const {
  std::string wanted = NormalizeTypedArticle(typed);
  if (!wanted.empty()) return FindNormalized(wanted);
  // "ADCT 54": a part's name, then the label from its first digit or its "art".
  std::size_t digit = 0;
  while (digit < typed.size() && !IsDigit(typed[digit])) ++digit;
  if (digit >= typed.size()) return nullptr;
  std::size_t start = digit;
  while (start > 0 && IsBlank(typed[start - 1])) --start;
  for (const std::string_view prefix : {"artigo", "art.", "art"}) {
    if (start >= prefix.size()) {
      const std::string_view word = typed.substr(start - prefix.size(), prefix.size());
      const bool whole = start == prefix.size() || !IsAsciiLetter(typed[start - prefix.size() - 1]);
      if (whole && FoldedWords(word) == FoldedWords(std::string(prefix))) {
        start -= prefix.size();
        break;
      }
    }
  }
  wanted = NormalizeTypedArticle(typed.substr(start));
  const std::string* part = wanted.empty() ? nullptr : PartNamed(typed.substr(0, start));
  return part != nullptr ? FindInPart(*part, wanted) : nullptr;
}

const ArticleTable::Topic* ArticleTable::FindInPart(std::string_view part, const std::string& label) const {
  const auto at = topics_.find(TopicOf(part, label));
  return at == topics_.end() ? nullptr : &at->second;
}

const ArticleTable::Topic* ArticleTable::FindNormalized(const std::string& label) const {
  if (const Topic* topic = FindInPart({}, label)) return topic;
  for (const Part& part : parts_) {
    if (part.value.empty()) continue;
    if (const Topic* topic = FindInPart(part.value, label)) return topic;
  }
  return nullptr;
}

const std::string& ArticleTable::PartOf(std::string_view key) const {
  static const std::string kBody;
  const std::string_view first = key.substr(0, key.find('-'));
  const Part* found = nullptr;
  for (const Part& part : parts_) {
    if (part.first.empty() || !EarlierInTree(first, part.first)) found = &part;
  }
  return found != nullptr ? found->value : kBody;
}

const std::string* ArticleTable::PartHeaded(std::string_view heading) const {
  const std::string wanted = PartValue(heading);
  for (const Part& part : parts_) {
    if (part.heading == wanted) return &part.value;
  }
  return nullptr;
}

const std::string* ArticleTable::PartNamed(std::string_view typed) const {
  const std::vector<std::string> words = FoldedWords(typed);
  if (words.empty()) return nullptr;
  for (const Part& part : parts_) {
    if (!part.value.empty() && FoldedWords(part.value) == words) return &part.value;
  }
  for (const Part& part : parts_) {
    if (part.value.empty()) continue;
    if (words.size() == 1 && words.front() == ShortNameOfPart(part.value)) return &part.value;
    // The first words of its title, each written whole or begun ("ato das disp").
    const std::vector<std::string> name = FoldedWords(part.value);
    bool begins = words.size() <= name.size();
    for (std::size_t k = 0; begins && k < words.size(); ++k) begins = name[k].starts_with(words[k]);
    if (begins) return &part.value;
  }
  return nullptr;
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
