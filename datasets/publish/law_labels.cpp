#include "law_labels.h"

#include "numbers.h"

#include <algorithm>
#include <array>
#include <vector>

namespace qv::datasets::law_import {

// An ordinal mark after a number: º, °, ª, a plain "o" standing for a raised one, and the
// same after a full stop ("1.º").
std::size_t OrdinalAt(string_view s, std::size_t i) {
  std::size_t j = i;
  // "Art. 1 o Toda pessoa": a raised "o" set apart, before the text's capital.
  if (j + 2 < s.size() && s[j] == ' ' && (s[j + 1] == 'o' || s.substr(j + 1).starts_with("\xC2\xBA"))) {
    const std::size_t after = j + (s[j + 1] == 'o' ? 2 : 3);
    if (after < s.size() && s[after] == ' ' && (StartsUpper(s.substr(after + 1)) || DashAt(s, after + 1) != 0))
      return after - i;
  }
  if (j < s.size() && s[j] == '.' && j + 1 < s.size() && (s[j + 1] == '\xC2' || s[j + 1] == 'o')) ++j;
  if (s.substr(j).starts_with("\xC2\xBA") || s.substr(j).starts_with("\xC2\xB0") || s.substr(j).starts_with("\xC2\xAA"))
    return j + 2 - i;
  if (j < s.size() && s[j] == 'o' && (j + 1 >= s.size() || !IsLowerAscii(s[j + 1]))) return j + 1 - i;
  return 0;
}

namespace {

// "-A", "-AB" after a number: the letters of an inserted device.
std::size_t LetterSuffixAt(string_view s, std::size_t i) {
  const std::size_t dash = DashAt(s, i);
  if (dash == 0) return 0;
  std::size_t j = i + dash;
  const std::size_t start = j;
  while (j < s.size() && IsUpperAscii(s[j]) && j - start < 3) ++j;
  if (j == start) return 0;
  if (j < s.size() && (IsLowerAscii(s[j]) || IsUpperAscii(s[j]) || static_cast<unsigned char>(s[j]) >= 0x80)) return 0;
  return j - i;
}

// Digits with an optional thousands point ("1.368"); the value, or -1.
long long NumberAt(string_view s, std::size_t& i) {
  long long value = 0;
  std::size_t j = i;
  int digits = 0;
  while (j < s.size() && digits < 7) {
    if (IsDigit(s[j])) {
      value = value * 10 + (s[j] - '0');
      ++digits;
      ++j;
    } else if (s[j] == '.' && digits > 0 && j + 3 < s.size() + 0 && IsDigit(s[j + 1]) && IsDigit(s[j + 2]) &&
               IsDigit(s[j + 3]) && (j + 4 >= s.size() || !IsDigit(s[j + 4]))) {
      ++j;
    } else {
      break;
    }
  }
  if (digits == 0) return -1;
  i = j;
  return value;
}

// A capital that begins a word: "O serviço", "Compete", "É vedado"; not "A." or "B-".
bool StartsSentence(string_view s) {
  if (!StartsUpper(s)) return false;
  const std::size_t next = static_cast<unsigned char>(s[0]) == 0xC3 ? 2 : 1;
  if (next >= s.size()) return false;
  return s[next] == ' ' || IsLowerAscii(s[next]) ||
         (static_cast<unsigned char>(s[next]) == 0xC3 && HasLowerCase(s.substr(next, 2)));
}

bool IsRoman(char c) { return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M'; }

}  // namespace

// "Art. 1º", "Art 98", "Art. 121-A.", "Art. 1.368-C -".
bool ParseArticle(string_view s, ArticleLabel& out) {
  if (!s.starts_with("Art") && !s.starts_with("ART")) return false;
  std::size_t i = 3;
  // "Art. 1º", "Art 98", and the stray "Art. . 154" of some pages.
  while (i < s.size() && i < 8 && (s[i] == '.' || s[i] == ' ')) ++i;
  if (i == 3 || i >= s.size() || !IsDigit(s[i])) return false;
  const long long number = NumberAt(s, i);
  if (number <= 0) return false;
  const std::size_t ordinal = OrdinalAt(s, i);
  i += ordinal;
  // The groups of letters of an inserted article: "121-A", "359-M-A", and "401A." where the
  // page glued the letter to the number.
  std::vector<string_view> groups;
  if (ordinal == 0) {
    std::size_t j = i;
    while (j < s.size() && IsUpperAscii(s[j]) && j - i < 3) ++j;
    if (j > i && (j >= s.size() || s[j] == '.' || s[j] == ' ' || DashAt(s, j) != 0)) {
      groups.push_back(s.substr(i, j - i));
      i = j;
    }
  }
  for (std::size_t suffix = LetterSuffixAt(s, i); suffix != 0 && groups.size() < 3; suffix = LetterSuffixAt(s, i)) {
    const std::size_t dash = DashAt(s, i);
    groups.push_back(s.substr(i + dash, suffix - dash));
    i += suffix;
  }
  out.label =
      "Art. " + platform::GroupedNumber(static_cast<unsigned long long>(number)) + (number < 10 ? "\xC2\xBA" : "");
  out.order = number * 20000;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    out.label.append("-").append(groups[g]);
    // A single letter counts as much as the letters of a later group can add up to.
    for (char c : groups[g]) out.order += (c - 'A' + 1) * (g == 0 && groups[g].size() == 1 ? 26 : 1);
  }
  out.stop = false;
  if (i < s.size() && (s[i] == '.' || s[i] == ':')) {
    out.stop = true;
    ++i;
  }
  // The label must end here: "Art. 5ºx" is no label, but "Art. 27.O serviço" is one whose
  // page lost the blank after the full stop.
  if (i < s.size() &&
      (IsDigit(s[i]) || IsLowerAscii(s[i]) || IsUpperAscii(s[i]) || static_cast<unsigned char>(s[i]) >= 0x80) &&
      DashAt(s, i) == 0 && !(out.stop && StartsSentence(s.substr(i))))
    return false;
  std::size_t j = SkipSpaces(s, i);
  out.dash = {};
  if (const std::size_t dash = DashAt(s, j); dash != 0 && (j + dash >= s.size() || s[j + dash] == ' ')) {
    out.dash = s.substr(j, dash);
    j = SkipSpaces(s, j + dash);
  }
  out.rest = s.substr(j);
  return true;
}

// Nothing but the label: what a page leaves of a device whose text it struck.
bool IsBare(string_view s, const Device& device) {
  if (device.rank == 0) return false;
  for (std::size_t i = std::min(device.end, s.size()); i < s.size();) {
    const std::size_t dash = DashAt(s, i);
    if (dash != 0) {
      i += dash;
    } else if (s[i] == ' ' || s[i] == '.' || s[i] == ':' || s[i] == ';') {
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

Device ParseDevice(string_view s) {
  Device d;
  if (s.starts_with("\xC2\xA7")) {  // §
    std::size_t i = SkipSpaces(s, 2);
    const long long number = NumberAt(s, i);
    if (number < 0) return d;
    i += OrdinalAt(s, i);
    const std::size_t suffix = LetterSuffixAt(s, i);
    d.rank = 1;
    d.key = "\xC2\xA7" + std::to_string(number) + std::string(s.substr(i, suffix));
    d.end = i + suffix;
    return d;
  }
  {
    const std::string folded = Fold(s, 24);
    if (folded.starts_with("paragrafo unico")) {
      d.rank = 1;
      d.key = "PU";
      d.end = std::string_view("Parágrafo único").size();
      return d;
    }
  }
  // Inciso: "IV - ", "IV – ", "IV-A - "
  std::size_t i = 0;
  while (i < s.size() && i < 12 && IsRoman(s[i])) ++i;
  if (i > 0) {
    std::size_t j = i + LetterSuffixAt(s, i);
    const std::size_t before = j;
    j = SkipSpaces(s, j);
    const std::size_t dash = DashAt(s, j);
    // "III (Revogado ...)": an inciso struck but for its number, before its note.
    if (dash == 0 && j > before && j < s.size() && s[j] == '(') {
      d.rank = 2;
      d.key = std::string(s.substr(0, before));
      d.end = j;
      return d;
    }
    if (dash != 0 && (j + dash >= s.size() || s[j + dash] == ' ' || j > before)) {
      d.rank = 2;
      d.key = std::string(s.substr(0, before));
      d.end = j + dash;
      return d;
    }
  }
  // Alínea: "a) ", "b ) "
  if (!s.empty() && IsLowerAscii(s[0])) {
    std::size_t j = 1;
    while (j < s.size() && j < 3 && IsLowerAscii(s[j])) ++j;
    const std::size_t end = j;
    j = SkipSpaces(s, j);
    if (j < s.size() && s[j] == ')' && (j + 1 >= s.size() || s[j + 1] == ' ')) {
      d.rank = 3;
      d.key = std::string(s.substr(0, end));
      d.end = j + 1;
      return d;
    }
  }
  // Item: "1) ", "1. ", "1 - "
  if (!s.empty() && IsDigit(s[0])) {
    std::size_t j = 0;
    while (j < s.size() && j < 4 && IsDigit(s[j])) ++j;
    const std::size_t end = j;
    j += OrdinalAt(s, j);
    const std::size_t afterNumber = j;
    j = SkipSpaces(s, j);
    const bool mark = j < s.size() && (s[j] == ')' || (s[j] == '.' && j == afterNumber) || DashAt(s, j) != 0);
    const std::size_t next = j + (DashAt(s, j) != 0 ? DashAt(s, j) : 1);
    if (mark && next < s.size() && s[next] == ' ') {
      d.rank = 4;
      d.key = std::string(s.substr(0, end));
      d.end = next;
      return d;
    }
  }
  return d;
}

namespace {

struct HeadingKind {
  string_view folded;  // the word, folded
  int rank;            // 0 PARTE ... 6 Subseção
};
constexpr std::array<HeadingKind, 7> kHeadingKinds{{
    {"parte", 0},
    {"livro", 1},
    {"titulo", 2},
    {"subtitulo", 3},
    {"capitulo", 4},
    {"secao", 5},
    {"subsecao", 6},
}};

constexpr std::array<string_view, 28> kDesignationWords{{
    "unico",   "unica",   "geral",    "especial", "complementar", "primeiro", "primeira",
    "segundo", "segunda", "terceiro", "terceira", "quarto",       "quarta",   "quinto",
    "quinta",  "sexto",   "sexta",    "setimo",   "setima",       "oitavo",   "oitava",
    "nono",    "nona",    "decimo",   "decima",   "preliminar",   "final",    "inicial",
}};

// "P A R T E  E S P E C I A L": a heading set in spaced letters, rejoined ("PARTE ESPECIAL")
// when it spells a kind of heading; empty otherwise.
std::string SpacedHeading(string_view s) {
  if (s.size() < 9 || s.size() > 80) return {};
  std::string joined;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == ' ') continue;
    const std::size_t width = static_cast<unsigned char>(s[i]) >= 0xC0 ? 2 : 1;
    // Every letter stands alone between blanks.
    if (i > 0 && s[i - 1] != ' ') return {};
    if (i + width < s.size() && s[i + width] != ' ') return {};
    joined.append(s.substr(i, width));
    i += width - 1;
  }
  const std::string folded = Fold(joined, kFoldBytes);
  for (const HeadingKind& kind : kHeadingKinds) {
    if (folded.starts_with(kind.folded) && folded.size() > kind.folded.size()) {
      std::size_t bytes = 0;
      for (std::size_t chars = 0; chars < kind.folded.size(); ++chars) {
        bytes += static_cast<unsigned char>(joined[bytes]) == 0xC3 ? 2 : 1;
      }
      return joined.substr(0, bytes) + " " + joined.substr(bytes);
    }
  }
  return {};
}

}  // namespace

// "TÍTULO II", "CAPÍTULO I DA COMPRA E VENDA", "Seção IV-A - Do ...", "PARTE GERAL".
bool ParseHeading(string_view s, HeadingLabel& out) {
  const std::string folded = Fold(s, kFoldBytes);
  for (const HeadingKind& kind : kHeadingKinds) {
    if (!StartsWithWord(folded, kind.folded)) continue;
    // The kind's word in the page's own spelling: as many characters as the folded word.
    std::size_t bytes = 0;
    for (std::size_t chars = 0; chars < kind.folded.size() && bytes < s.size(); ++chars) {
      bytes += static_cast<unsigned char>(s[bytes]) == 0xC3 ? 2 : 1;
    }
    std::size_t i = SkipSpaces(s, bytes);
    if (i == bytes) return false;
    const std::size_t designationStart = i;
    std::size_t j = i;
    while (j < s.size() && IsRoman(s[j])) ++j;
    if (j > i && (j >= s.size() || s[j] == ' ' || s[j] == '.' || DashAt(s, j) != 0)) {
      j += LetterSuffixAt(s, j);
    } else {
      // A word: ÚNICO, GERAL, PRIMEIRO ...
      const std::string rest = Fold(s.substr(i), 16);
      bool found = false;
      for (const string_view word : kDesignationWords) {
        if (StartsWithWord(rest, word)) {
          std::size_t chars = 0;
          j = i;
          while (chars < word.size() && j < s.size()) {
            j += static_cast<unsigned char>(s[j]) == 0xC3 ? 2 : 1;
            ++chars;
          }
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    out.rank = kind.rank;
    out.designation =
        std::string(s.substr(0, bytes)) + " " + std::string(s.substr(designationStart, j - designationStart));
    std::size_t k = SkipSpaces(s, j);
    if (k < s.size() && (s[k] == '.' || s[k] == ':')) k = SkipSpaces(s, k + 1);
    if (const std::size_t dash = DashAt(s, k); dash != 0) k = SkipSpaces(s, k + dash);
    out.name = s.substr(k);
    // A name that runs on like a sentence is text that merely starts with the word.
    if (out.name.size() > kMaxNameBytes) return false;
    if (!out.name.empty() && !StartsUpper(out.name) && !out.name.starts_with("(")) return false;
    return true;
  }
  return false;
}

// The text to read a heading from: letter spacing undone, and a stray ">" of broken markup
// left out.
std::string HeadingText(string_view s) {
  std::string spaced = SpacedHeading(s);
  if (!spaced.empty()) return spaced;
  while (s.starts_with(">")) s = TrimSpaces(s.substr(1));
  return std::string(s);
}

}  // namespace qv::datasets::law_import
