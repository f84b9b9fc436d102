#include "law_import.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>

#include "numbers.h"

namespace qv::datasets {

namespace {

using std::string_view;

constexpr string_view kPreambleLabel = "Preâmbulo";
constexpr string_view kClosingLabel = "Data e assinaturas";
constexpr string_view kIndexLabel = "Índice";

// Longest block that can still be a heading's name or an article's epigraph.
constexpr std::size_t kMaxNameBytes = 300;
constexpr std::size_t kMaxEpigraphBytes = 160;
// Shorter is a stray letter of a struck label, not a heading.
constexpr std::size_t kMinEpigraphBytes = 4;
// A code's title after the act's closing: longer than a signature's initials.
constexpr std::size_t kMinPartTitleBytes = 8;
// How much of a block's start is folded to look for a heading word.
constexpr std::size_t kFoldBytes = 96;
// A quoted excerpt shown in a warning.
constexpr std::size_t kQuoteChars = 60;
// Notes the site put after a heading that still go into its title; more are text under it.
constexpr int kMaxHeadingNotes = 2;

// ---- Small text helpers (UTF-8)

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLowerAscii(char c);
// Any lower-case letter, ASCII or Latin-1 (U+00DF-U+00FF).
bool HasLowerCase(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (IsLowerAscii(s[i])) return true;
    if (static_cast<unsigned char>(s[i]) == 0xC3 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x9F)
      return true;
  }
  return false;
}
bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

string_view TrimSpaces(string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::size_t SkipSpaces(string_view s, std::size_t i) {
  while (i < s.size() && s[i] == ' ') ++i;
  return i;
}

// Lower case ASCII with the accents of Latin-1 letters folded, for matching words.
std::string Fold(string_view s, std::size_t limit) {
  std::string out;
  out.reserve(std::min(s.size(), limit));
  for (std::size_t i = 0; i < s.size() && i < limit; ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == 0xC3 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]) | 0x20;  // upper to lower
      char base = 0;
      if (d >= 0xA0 && d <= 0xA5) base = 'a';
      if (d == 0xA7) base = 'c';
      if (d >= 0xA8 && d <= 0xAB) base = 'e';
      if (d >= 0xAC && d <= 0xAF) base = 'i';
      if (d >= 0xB2 && d <= 0xB6) base = 'o';
      if (d >= 0xB9 && d <= 0xBC) base = 'u';
      if (base != 0) {
        out += base;
        ++i;
        continue;
      }
    }
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c);
  }
  return out;
}

bool StartsWithWord(string_view s, string_view word) {
  if (!s.starts_with(word)) return false;
  if (s.size() == word.size()) return true;
  const char next = s[word.size()];
  return !IsLowerAscii(next) && !IsUpperAscii(next) && !IsDigit(next) && static_cast<unsigned char>(next) < 0x80;
}

// The first character is an upper-case letter (ASCII or Latin-1).
bool StartsUpper(string_view s) {
  if (s.empty()) return false;
  if (IsUpperAscii(s[0])) return true;
  if (s.size() >= 2 && static_cast<unsigned char>(s[0]) == 0xC3) {
    const auto d = static_cast<unsigned char>(s[1]);
    return d >= 0x80 && d <= 0x9E && d != 0x97;
  }
  return false;
}

// Opening quotation marks: " “ « ‘ '
std::size_t OpeningQuoteAt(string_view s) {
  if (s.starts_with("\"") || s.starts_with("'")) return 1;
  if (s.starts_with("\xE2\x80\x9C") || s.starts_with("\xE2\x80\x98")) return 3;
  if (s.starts_with("\xC2\xAB")) return 2;
  return 0;
}

bool EndsWithClosingQuote(string_view s) {
  return s.ends_with("\"") || s.ends_with("'") || s.ends_with("\xE2\x80\x9D") || s.ends_with("\xE2\x80\x99") ||
         s.ends_with("\xC2\xBB");
}

// The text without the notes in parentheses, the "(NR)" marks and the blanks and full stops
// that end it: what is left is the text the notes are about.
string_view WithoutTrailingNotes(string_view s) {
  for (;;) {
    s = TrimSpaces(s);
    if (s.ends_with(".")) {
      s.remove_suffix(1);
      continue;
    }
    if (!s.ends_with(")")) return s;
    // Nested parentheses are rare in notes; the last "(" is close enough and keeps this linear.
    const std::size_t open = s.rfind('(');
    if (open == string_view::npos || open == 0) return s;
    s = s.substr(0, open);
  }
}

// A dash between a label and its text: - – — ‑
std::size_t DashAt(string_view s, std::size_t i) {
  if (i < s.size() && s[i] == '-') return 1;
  const string_view rest = s.substr(std::min(i, s.size()));
  if (rest.starts_with("\xE2\x80\x93") || rest.starts_with("\xE2\x80\x94") || rest.starts_with("\xE2\x80\x91"))
    return 3;
  return 0;
}

// The text without the notes in parentheses that end it.
string_view WithoutNotes(string_view s) {
  for (;;) {
    s = TrimSpaces(s);
    // The site's link to the date a change takes effect, after a note.
    if (s.ends_with(") Vigência")) s.remove_suffix(std::string_view(" Vigência").size());
    if (!s.ends_with(")")) return s;
    const std::size_t open = s.rfind('(');
    if (open == string_view::npos || open == 0) return s;
    s = s.substr(0, open);
  }
}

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

// ---- Labels at the start of a block

struct ArticleLabel {
  std::string label;    // normalised: "Art. 1º", "Art. 10", "Art. 1.368-C"
  long long order = 0;  // the number, then the letters, for comparing places
  bool stop = false;    // the page put a full stop after the label
  string_view dash;     // the dash the page put after it, if any
  string_view rest;     // the text after the label
};

bool ParseArticle(string_view s, ArticleLabel& out) {
  if (!s.starts_with("Art") && !s.starts_with("ART")) return false;
  std::size_t i = 3;
  // "Art. 1º", "Art 98", and the stray "Art. . 154" of some pages.
  while (i < s.size() && i < 8 && (s[i] == '.' || s[i] == ' ')) ++i;
  if (i == 3 || i >= s.size() || !IsDigit(s[i])) return false;
  const long long number = NumberAt(s, i);
  if (number <= 0) return false;
  i += OrdinalAt(s, i);
  const std::size_t suffix = LetterSuffixAt(s, i);
  std::string letters;
  for (std::size_t k = i + DashAt(s, i); suffix != 0 && k < i + suffix; ++k) letters += s[k];
  i += suffix;
  out.label = "Art. " + platform::GroupedNumber(static_cast<unsigned long long>(number)) +
              (number < 10 ? "\xC2\xBA" : "") + (letters.empty() ? "" : "-" + letters);
  out.order = number * 20000;
  for (char c : letters) out.order = out.order + (c - 'A' + 1) * (letters.size() == 1 ? 26 : 1);
  out.stop = false;
  if (i < s.size() && (s[i] == '.' || s[i] == ':')) {
    out.stop = true;
    ++i;
  }
  // The label must end here: "Art. 5ºx" is no label.
  if (i < s.size() &&
      (IsDigit(s[i]) || IsLowerAscii(s[i]) || IsUpperAscii(s[i]) || static_cast<unsigned char>(s[i]) >= 0x80) &&
      DashAt(s, i) == 0)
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

// Devices inside an article, by rank: 1 paragraph, 2 inciso, 3 alínea, 4 item.
struct Device {
  int rank = 0;  // 0 when the block opens no device
  std::string key;
  std::size_t end = 0;  // where the label ends in the block
};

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

bool IsRoman(char c) { return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M'; }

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

// ---- Headings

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
constexpr int kKindCount = 7;
// Markdown has six heading levels: "#" (structure once the name is given) to "######".
constexpr int kLevels = 6;
constexpr int kTopRank = -1;  // the Constitution's ADCT: a top-level part of its own

constexpr std::array<string_view, 28> kDesignationWords{{
    "unico",   "unica",   "geral",    "especial", "complementar", "primeiro", "primeira",
    "segundo", "segunda", "terceiro", "terceira", "quarto",       "quarta",   "quinto",
    "quinta",  "sexto",   "sexta",    "setimo",   "setima",       "oitavo",   "oitava",
    "nono",    "nona",    "decimo",   "decima",   "preliminar",   "final",    "inicial",
}};

struct HeadingLabel {
  int rank = 0;
  std::string designation;  // "TÍTULO II", as the page writes it
  string_view name;         // the name on the same block, if any
};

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

// The text to read a heading from: letter spacing undone, and a stray ">" of broken markup
// left out.
std::string HeadingText(string_view s) {
  std::string spaced = SpacedHeading(s);
  if (!spaced.empty()) return spaced;
  while (s.starts_with(">")) s = TrimSpaces(s.substr(1));
  return std::string(s);
}

bool IsIndexTitle(string_view s) {
  const std::string folded = Fold(s, 16);
  return folded == "indice" || folded == "sumario" || folded == "indice sistematico";
}

bool IsAdct(string_view s) {
  const std::string folded = Fold(WithoutTrailingNotes(s), kFoldBytes);
  return folded == "ato das disposicoes constitucionais transitorias";
}

// ---- Other kinds of block

// A note of the site about the text: "(Redação dada pela Lei nº ...)", "(VETADO)", "Vide ...".
bool IsNote(string_view s) {
  constexpr std::array<string_view, 4> kShortNotes{
      {"Vigência", "Produção de efeito", "Mensagem de veto", "Regulamento"}};
  for (const string_view note : kShortNotes) {
    if (s.starts_with(note) && s.size() < note.size() + 40) return true;
  }
  if (s.starts_with("(")) {
    if (s.ends_with(")") || s.ends_with(").") || s.ends_with(") Vigência")) return true;
    // A note whose closing parenthesis the page lost.
    const std::string folded = Fold(s.substr(1), 16);
    constexpr std::array<string_view, 8> kNoteWords{
        {"redacao", "incluid", "revogad", "vide", "vetad", "renumerad", "acrescid", "vigencia"}};
    for (const string_view word : kNoteWords) {
      if (folded.starts_with(word)) return true;
    }
    return false;
  }
  if (s.starts_with("Vide ") && s.size() < kMaxNameBytes) return true;
  // The end of a note the page broke in two: it closes more parentheses than it opens.
  if (s.size() < kMaxNameBytes && (s.ends_with(")") || s.ends_with(")."))) {
    int depth = 0;
    for (const char c : s) depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    return depth < 0;
  }
  return false;
}

constexpr std::array<string_view, 12> kMonths{{"janeiro", "fevereiro", "marco", "abril", "maio", "junho", "julho",
                                               "agosto", "setembro", "outubro", "novembro", "dezembro"}};

// "Brasília, 5 de outubro de 1988." and "Rio de Janeiro, em 7 de dezembro de 1940; ...".
bool IsClosing(string_view s) {
  if (!StartsUpper(s)) return false;
  const std::string folded = Fold(s, kFoldBytes);
  const std::size_t comma = folded.find(", ");
  if (comma == std::string::npos || comma > 40) return false;
  for (std::size_t c = 0; c < comma; ++c) {
    if (IsDigit(folded[c])) return false;
  }
  string_view rest = string_view(folded).substr(comma + 2);
  if (rest.starts_with("em ")) rest.remove_prefix(3);
  std::size_t i = 0;
  while (i < rest.size() && i < 2 && IsDigit(rest[i])) ++i;
  if (i == 0) return false;
  i += OrdinalAt(rest, i);
  rest.remove_prefix(i);
  if (!rest.starts_with(" de ")) return false;
  rest.remove_prefix(4);
  for (const string_view month : kMonths) {
    if (rest.starts_with(month) && rest.substr(month.size()).starts_with(" de ") && rest.size() >= month.size() + 8 &&
        IsDigit(rest[month.size() + 4]) && IsDigit(rest[month.size() + 7]))
      return true;
  }
  return false;
}

constexpr std::array<string_view, 16> kFurniture{{
    "Presidência da República",
    "Casa Civil",
    "Subchefia para Assuntos Jurídicos",
    "Secretaria-Geral",
    "Secretaria-Geral da Presidência da República",
    "Secretaria Especial para Assuntos Jurídicos",
    "Subchefia de Assuntos Parlamentares",
    "Texto compilado",
    "Texto original",
    "Vigência",
    "Mensagem de veto",
    "Mensagem de Veto",
    "Emendas Constitucionais",
    "Emendas Constitucionais de Revisão",
    "ÍNDICE TEMÁTICO",
    "Índice Temático",
}};

bool IsIndexTitle(string_view s);

bool IsFurniture(string_view s) {
  for (const string_view f : kFurniture) {
    if (s == f) return true;
  }
  const std::string folded = Fold(s, kFoldBytes);
  return folded == "ato das disposicoes constitucionais transitorias" || IsIndexTitle(s) ||
         folded.starts_with("atos decorrentes do disposto no ");
}

// The line that names the act: "LEI Nº 10.406, DE 10 DE JANEIRO DE 2002", "CONSTITUIÇÃO DA ...".
bool IsTitleLine(string_view s) {
  if (s.size() > kMaxNameBytes) return false;
  constexpr std::array<string_view, 8> kActs{{"CONSTITUIÇÃO", "LEI ", "LEI Nº", "DECRETO-LEI", "DECRETO ",
                                              "LEI COMPLEMENTAR", "MEDIDA PROVISÓRIA", "EMENDA CONSTITUCIONAL"}};
  for (const string_view act : kActs) {
    if (s.starts_with(act)) return true;
  }
  return false;
}

// ---- Markdown

// Escapes what the Markdown reader would take for markup.
std::string Escape(string_view s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\\' || c == '*' || c == '_' || (c == '#' && i == 0)) out += '\\';
    out += c;
  }
  return out;
}

std::string Italic(string_view s) {
  std::string out = "_";
  out += Escape(s);
  out += '_';
  return out;
}

std::string Excerpt(string_view s) {
  std::size_t chars = 0;
  std::size_t i = 0;
  while (i < s.size() && chars < kQuoteChars) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
    ++chars;
  }
  return "\xC2\xAB" + std::string(s.substr(0, i)) + (i < s.size() ? "\xE2\x80\xA6" : "") + "\xC2\xBB";
}

// ---- The assembly

enum class UnitKind : std::uint8_t { kHeading, kTopic, kParagraph };

struct Unit {
  UnitKind kind = UnitKind::kParagraph;
  int rank = 0;      // headings: the kind's rank; paragraphs: the indent
  std::string text;  // Markdown, escaped
};

class Importer {
 public:
  explicit Importer(const LawPage& page) : page_(page) {}

  ImportResult Run() {
    result_.summary.struckDropped = page_.struckPassages;
    const std::vector<PageBlock>& blocks = page_.blocks;
    std::size_t start = 0;
    // The act's title line; what stands before it is the site's.
    std::size_t title = blocks.size();
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      ArticleLabel article;
      HeadingLabel heading;
      if (IsTitleLine(blocks[i].text)) {
        title = i;
        break;
      }
      if (ParseArticle(blocks[i].text, article) || ParseHeading(blocks[i].text, heading)) break;
    }
    if (title < blocks.size()) {
      for (std::size_t i = 0; i < title; ++i) {
        if (!IsFurniture(blocks[i].text) && i > 0) Warn(blocks[i], "omitido antes do título da lei");
      }
      name_ = blocks[title].text;
      start = title;
    } else {
      Warn(blocks.empty() ? PageBlock{} : blocks[0], "o título da lei não foi encontrado");
    }
    for (std::size_t i = start; i < blocks.size(); ++i) Block(blocks[i]);
    if (partTitle_ != nullptr) Paragraph(0, Escape(partTitle_->text));
    FlushPending();
    if (result_.summary.articles == 0) {
      result_.error = "a página não tem nenhum artigo (\"Art. 1º\")";
      return std::move(result_);
    }
    Render();
    return std::move(result_);
  }

 private:
  enum class Zone : std::uint8_t { kPreamble, kBody, kClosing, kIndex };

  void Warn(const PageBlock& block, string_view message) {
    result_.warnings.push_back(ImportWarning{block.line, std::string(message) + ": " + Excerpt(block.text)});
  }

  void Unrecognised(const PageBlock& block, string_view message) {
    ++result_.summary.unrecognised;
    Warn(block, message);
  }

  void Paragraph(int indent, std::string text) {
    units_.push_back(Unit{UnitKind::kParagraph, indent, std::move(text)});
  }

  void Topic(string_view label) { units_.push_back(Unit{UnitKind::kTopic, 0, "**" + std::string(label) + "**"}); }

  void Block(const PageBlock& block) {
    const string_view text = block.text;
    if (text.empty()) return;
    ArticleLabel article;
    HeadingLabel heading;
    const std::string headingText = HeadingText(text);

    if (quoting_) {
      if (OpeningQuoteAt(text) == 0 && ParseArticle(text, article) && article.order >= articleOrder_) {
        Warn(block, "citação sem aspas de fecho antes deste artigo");
        quoting_ = false;
      } else if (IsClosing(text) || IsAdct(text)) {
        Warn(block, "citação sem aspas de fecho");
        quoting_ = false;
      } else {
        Paragraph(0, Escape(text));
        quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(text));
        return;
      }
    }

    if (partTitle_ != nullptr) {
      const PageBlock* title = partTitle_;
      partTitle_ = nullptr;
      if (ParseHeading(headingText, heading)) {
        // The code an act approves and annexes ("CONSOLIDAÇÃO DAS LEIS DO TRABALHO"): a
        // top-level part of its own, its articles numbered anew.
        zone_ = Zone::kBody;
        OpenHeading(kTopRank, title->text, *title);
        headingOpen_ = false;
        articleOrder_ = 0;
      } else {
        Paragraph(0, Escape(title->text));
      }
    }
    if (zone_ == Zone::kIndex) {
      Paragraph(0, Escape(text));
      return;
    }
    // The page's table of contents after the law: text, not structure a second time.
    if (seenArticle_ && IsIndexTitle(text)) {
      FlushPending();
      zone_ = Zone::kIndex;
      inArticle_ = false;
      Topic(kIndexLabel);
      return;
    }

    if (zone_ == Zone::kPreamble) {
      if (!ParseArticle(text, article) && !ParseHeading(headingText, heading)) {
        Preamble(block);
        return;
      }
      zone_ = Zone::kBody;
    }

    if (seenArticle_ && IsAdct(text)) {
      FlushPending();
      zone_ = Zone::kBody;
      OpenHeading(kTopRank, std::string(WithoutTrailingNotes(text)), block);
      pendingName_ = false;
      articleOrder_ = 0;
      return;
    }
    if (ParseHeading(headingText, heading)) {
      FlushPending();
      zone_ = Zone::kBody;
      std::string title = heading.designation;
      if (!heading.name.empty())
        title += (heading.name.starts_with("(") ? " " : " \xE2\x80\x94 ") + std::string(heading.name);
      OpenHeading(heading.rank, std::move(title), block);
      pendingName_ = heading.name.empty() || heading.name.starts_with("(");
      return;
    }
    if (ParseArticle(text, article)) {
      Article(article);
      return;
    }
    if (zone_ == Zone::kClosing) {
      // A line in capitals may be the title of the code the act approves, if structure follows.
      if (!HasLowerCase(text) && text.size() >= kMinPartTitleBytes && text.size() <= kMaxNameBytes &&
          ParseDevice(text).rank == 0) {
        partTitle_ = &block;
        return;
      }
      Paragraph(0, Escape(text));
      return;
    }
    if (seenArticle_ && IsClosing(text)) {
      FlushPending();
      zone_ = Zone::kClosing;
      inArticle_ = false;
      Topic(kClosingLabel);
      Paragraph(0, Escape(text));
      return;
    }
    // A heading's notes and its name on the next block.
    if (headingOpen_) {
      // Before the name a note is the heading's; after it, only one that is not a repeal: a
      // repealed article struck out under the heading leaves its note there, which is text.
      const bool ownNote = pendingName_ ? headingNotes_ < kMaxHeadingNotes
                                        : headingNotes_ == 0 && !Fold(text, 12).starts_with("(revogad");
      if (IsNote(text) && ownNote) {
        units_[headingUnit_].text += " " + Escape(text);
        ++headingNotes_;
        nameInCapitals_ = false;
        return;
      }
      const bool nameLike = text.size() <= kMaxNameBytes && ParseDevice(text).rank == 0 && !text.ends_with(";") &&
                            !text.ends_with(":") && !IsNote(text);
      if (pendingName_ && nameLike) {
        units_[headingUnit_].text += " \xE2\x80\x94 " + Escape(text);
        pendingName_ = false;
        headingNotes_ = 0;
        nameInCapitals_ = !HasLowerCase(text);
        return;
      }
      // A name in capitals that the page broke over two blocks.
      if (nameInCapitals_ && nameLike && !HasLowerCase(text)) {
        units_[headingUnit_].text += " " + Escape(text);
        return;
      }
    }
    headingOpen_ = false;
    pendingName_ = false;

    const bool note = IsNote(text);
    if (note && !pending_.empty()) {
      pending_.push_back(&block);
      return;
    }
    if (!note && IsEpigraphLike(text)) {
      pending_.push_back(&block);
      return;
    }
    const Device device = ParseDevice(text);
    if (IsBare(text, device)) {
      Unrecognised(block, "rótulo sem texto omitido");
      return;
    }
    if (device.rank != 0) {
      FlushPending(true);
      Device_(device);
      Paragraph(Indent(device.rank), Escape(text));
      return;
    }
    FlushPending();
    if (!inArticle_) {
      if (!note) Unrecognised(block, "texto fora de artigo");
      Paragraph(0, Escape(text));
      return;
    }
    if (OpeningQuoteAt(text) != 0) quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(text));
    Paragraph(note ? lastIndent_ : 0, Escape(text));
  }

  static int Indent(int rank) { return rank <= 1 ? 0 : 2 * (rank - 1); }

  void Preamble(const PageBlock& block) {
    const string_view text = block.text;
    if (IsFurniture(text) || Fold(text, kFoldBytes) == "preambulo") return;
    if (!preambleOpen_) {
      Topic(kPreambleLabel);
      preambleOpen_ = true;
    }
    Paragraph(0, Escape(text));
  }

  void OpenHeading(int rank, std::string title, const PageBlock&) {
    inArticle_ = false;
    quoting_ = false;
    headingOpen_ = true;
    headingNotes_ = 0;
    nameInCapitals_ = false;
    lastArticle_.clear();
    if (rank >= 0) usedKinds_[static_cast<std::size_t>(rank)] = true;
    headingUnit_ = units_.size();
    units_.push_back(Unit{UnitKind::kHeading, rank, Escape(title)});
    ++result_.summary.headings;
  }

  bool IsEpigraphLike(string_view text) const {
    if (text.size() > kMaxEpigraphBytes || !StartsUpper(text) || OpeningQuoteAt(text) != 0 ||
        text.find("....") != string_view::npos)
      return false;
    const string_view core = WithoutNotes(text);
    if (core.size() < kMinEpigraphBytes || EndsWithClosingQuote(core)) return false;
    // A sentence ("Pena - reclusão, de seis a vinte anos.") or the start of a list is text.
    const char last = core.back();
    if (last == '.' || last == ':' || last == ';' || last == ',' || last == '-') return false;
    return ParseDevice(text).rank == 0;
  }

  // Blocks held as a possible epigraph: before a device they are the epigraph of what follows
  // inside the article; otherwise plain text.
  void FlushPending(bool beforeDevice = false) {
    for (const PageBlock* block : pending_) {
      const bool note = IsNote(block->text);
      if (!inArticle_) {
        if (!note) Unrecognised(*block, "texto fora de artigo");
        Paragraph(0, Escape(block->text));
      } else if (beforeDevice && !note) {
        Paragraph(0, Italic(block->text));
      } else {
        Paragraph(note ? lastIndent_ : 0, Escape(block->text));
      }
    }
    pending_.clear();
  }

  void Device_(const Device& device) {
    const auto r = static_cast<std::size_t>(device.rank);
    if (inArticle_ && !lastKey_[r].empty() && lastKey_[r] == device.key) {
      units_.resize(lastUnit_[r]);
      ++result_.summary.repeatsResolved;
    }
    lastKey_[r] = device.key;
    lastUnit_[r] = units_.size();
    for (std::size_t k = r + 1; k < lastKey_.size(); ++k) lastKey_[k].clear();
    lastIndent_ = Indent(device.rank);
  }

  void Article(const ArticleLabel& article) {
    // Of the short lines held before the article, the last one (with the notes after it) heads
    // it; those before it were left over from what went before.
    std::size_t last = pending_.size();
    for (std::size_t k = pending_.size(); k-- > 0;) {
      if (!IsNote(pending_[k]->text)) {
        last = k;
        break;
      }
    }
    std::vector<const PageBlock*> epigraph(
        pending_.begin() + static_cast<std::ptrdiff_t>(std::min(last, pending_.size())), pending_.end());
    pending_.resize(std::min(last, pending_.size()));
    FlushPending();
    if (zone_ == Zone::kClosing) zone_ = Zone::kBody;
    headingOpen_ = false;
    pendingName_ = false;
    if (!lastArticle_.empty() && lastArticle_ == article.label) {
      units_.resize(articleUnit_);
      --result_.summary.articles;
      ++result_.summary.repeatsResolved;
      if (epigraph.empty()) epigraph = lastEpigraph_;
    }
    lastArticle_ = article.label;
    lastEpigraph_ = epigraph;
    articleUnit_ = units_.size();
    articleOrder_ = article.order;
    seenArticle_ = true;
    inArticle_ = true;
    for (std::string& key : lastKey_) key.clear();
    lastIndent_ = 0;
    ++result_.summary.articles;

    std::string head = "**" + article.label + (article.stop ? "." : "") + "**";
    if (epigraph.empty()) {
      if (!article.dash.empty()) head += " " + std::string(article.dash);
      if (!article.rest.empty()) head += " " + Escape(article.rest);
      units_.push_back(Unit{UnitKind::kTopic, 0, std::move(head)});
    } else {
      // The epigraph is shown first; the article's text follows as its own paragraph.
      head += " " + Italic(epigraph.front()->text);
      units_.push_back(Unit{UnitKind::kTopic, 0, std::move(head)});
      for (std::size_t k = 1; k < epigraph.size(); ++k) {
        const bool note = IsNote(epigraph[k]->text);
        Paragraph(0, note ? Escape(epigraph[k]->text) : Italic(epigraph[k]->text));
      }
      // The dash only parted the label from the text; the text's own paragraph needs none.
      if (!article.rest.empty()) Paragraph(0, Escape(article.rest));
    }
    if (OpeningQuoteAt(article.rest) != 0) quoting_ = !EndsWithClosingQuote(WithoutTrailingNotes(article.rest));
  }

  void Render() {
    int used = 0;
    std::array<int, kKindCount> level{};
    for (int k = 0; k < kKindCount; ++k) {
      if (usedKinds_[static_cast<std::size_t>(k)]) level[static_cast<std::size_t>(k)] = used++;
    }
    // Six kinds or more need every level from "#"; "#" is structure only after the name. The
    // seventh, when a law uses them all, shares the deepest level.
    const int base = (used >= kLevels && !name_.empty()) ? 1 : 2;
    std::string& md = result_.markdown;
    std::size_t bytes = 0;
    for (const Unit& unit : units_) bytes += unit.text.size() + 16;
    md.reserve(bytes + name_.size() + 8);
    if (!name_.empty()) md += "# " + Escape(name_) + "\n\n";
    for (const Unit& unit : units_) {
      switch (unit.kind) {
        case UnitKind::kHeading: {
          // A part of its own (the ADCT, an annexed code) stands above the law's kinds when "#"
          // is free, so that what follows it is its own.
          const int depth = unit.rank >= 0 ? base + level[static_cast<std::size_t>(unit.rank)]
                                           : (base == 2 && !name_.empty() ? 1 : base);
          md.append(static_cast<std::size_t>(std::min(kLevels, depth)), '#');
          md += ' ';
          break;
        }
        case UnitKind::kTopic:
          break;
        case UnitKind::kParagraph:
          md.append(static_cast<std::size_t>(unit.rank), ' ');
          break;
      }
      md += unit.text;
      md += "\n\n";
    }
  }

  const LawPage& page_;
  ImportResult result_;
  std::vector<Unit> units_;
  std::string name_;
  Zone zone_ = Zone::kPreamble;
  bool preambleOpen_ = false;
  bool seenArticle_ = false;
  bool inArticle_ = false;
  bool quoting_ = false;
  bool headingOpen_ = false;
  bool pendingName_ = false;
  bool nameInCapitals_ = false;
  int headingNotes_ = 0;
  std::size_t headingUnit_ = 0;
  std::array<bool, kKindCount> usedKinds_{};
  std::vector<const PageBlock*> pending_;
  const PageBlock* partTitle_ = nullptr;  // a line in capitals after the closing, held
  // The article being read, for repeats and for the end of a quotation.
  std::string lastArticle_;
  std::vector<const PageBlock*> lastEpigraph_;
  std::size_t articleUnit_ = 0;
  long long articleOrder_ = 0;
  std::array<std::string, 5> lastKey_;
  std::array<std::size_t, 5> lastUnit_{};
  int lastIndent_ = 0;
};

}  // namespace

ImportResult ImportLaw(const LawPage& page) { return Importer(page).Run(); }

}  // namespace qv::datasets
