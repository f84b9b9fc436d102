#include "law_text_notes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>

#include "ansi.h"

namespace qv::datasets::law_text {

namespace {

// How far into a parenthesis its first words are looked for, and how many.
constexpr std::size_t kNoteWordBytes = 120;
constexpr std::size_t kNoteWords = 3;
constexpr std::size_t kMaxWordChars = 24;

}  // namespace

// ---- Characters

// The texts come from ParseLawMarkdown, so they are valid UTF-8; a stray byte still costs one.
CodePoint At(string_view s, std::size_t i) {
  std::size_t next = i;
  if (static_cast<unsigned char>(s[i]) < 0x80) return {static_cast<unsigned char>(s[i]), 1};
  if (const std::optional<char32_t> cp = platform::DecodeUtf8(s, next)) return {*cp, next - i};
  return {0xFFFD, 1};
}

bool IsBlankPoint(char32_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0xA0 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool IsInvisible(char32_t c) { return c == 0xAD || (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

bool IsDashPoint(char32_t c) {
  return c == '-' || (c >= 0x2010 && c <= 0x2015) || c == 0x2212 || c == 0xFE58 || c == 0xFE63 || c == 0xFF0D;
}

// The ASCII letter or digit a Latin character is written with, lower case; 0 for the rest.
char BaseChar(char32_t c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) return static_cast<char>(c);
  if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  if (c >= 0xC0 && c <= 0xFF) {
    // À..ÿ with the accents taken off; × and ÷ are no letters.
    static constexpr char kLatin1[] =
        "aaaaaaaceeeeiiiidnooooo\0ouuuuyts"
        "aaaaaaaceeeeiiiidnooooo\0ouuuuyty";
    return kLatin1[c - 0xC0];
  }
  return 0;
}

static bool IsDigitPoint(char32_t c) { return c >= '0' && c <= '9'; }
bool IsLetterPoint(char32_t c) { return BaseChar(c) != 0 && !IsDigitPoint(c); }

// Whether the text at `at` goes on with the folded words `words` (a blank in `words` stands
// for one or more blanks) and then no letter; the bytes it takes, or 0.
std::size_t MatchFolded(string_view s, std::size_t at, string_view words) {
  std::size_t i = at;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (i >= s.size()) return 0;
    CodePoint cp = At(s, i);
    if (words[k] == ' ') {
      if (!IsBlankPoint(cp.value)) return 0;
      while (i < s.size() && IsBlankPoint((cp = At(s, i)).value)) i += cp.size;
      continue;
    }
    if (BaseChar(cp.value) != words[k]) return 0;
    i += cp.size;
  }
  if (i < s.size() && IsLetterPoint(At(s, i).value)) return 0;
  return i - at;
}

bool LetterAt(string_view s, std::size_t i) { return i < s.size() && IsLetterPoint(At(s, i).value); }

std::size_t SkipBlanks(string_view s, std::size_t i) {
  while (i < s.size()) {
    const CodePoint cp = At(s, i);
    if (!IsBlankPoint(cp.value)) break;
    i += cp.size;
  }
  return i;
}

// ---- Notes

// The first words of a text, folded ("Redação dada" is "redacao", "dada").
std::vector<std::string> FirstWords(string_view s) {
  std::vector<std::string> words;
  std::string word;
  const std::size_t end = std::min(s.size(), kNoteWordBytes);
  for (std::size_t i = 0; i < end && words.size() < kNoteWords;) {
    const CodePoint cp = At(s, i);
    i += cp.size;
    const char base = BaseChar(cp.value);
    if (base != 0) {
      if (word.size() < kMaxWordChars) word += base;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty() && words.size() < kNoteWords) words.push_back(std::move(word));
  return words;
}

static bool StartsWithAny(const std::string& word, std::initializer_list<string_view> stems) {
  for (const string_view stem : stems) {
    if (word.starts_with(stem)) return true;
  }
  return false;
}

static bool IsRevocationWord(const std::string& w) { return StartsWithAny(w, {"revogad", "suprimid", "vetad"}); }

static bool IsAmendmentWord(const std::string& w) {
  if (w == "nr" || w == "vide") return true;
  return StartsWithAny(
      w, {"incluid", "redacao", "vigencia", "renumerad", "numerad", "acrescid", "acrescentad", "producao", "regulament",
          "substituid", "restabelecid", "restaurad", "declarad", "mensagem", "transformad", "convertid"});
}

// "(Parágrafo incluído ...)", "(Parágrafo único renumerado ...)": a note about a device.
static bool IsDeviceWord(const std::string& w) {
  return w == "paragrafo" || w == "inciso" || w == "alinea" || w == "item" || w == "caput" || w == "expressao" ||
         w == "artigo" || w == "art" || w == "texto" || w == "dispositivo";
}

// What a parenthesis holds: a note of the site about the text, or text of the law.
NoteKind ClassifyParenthesis(string_view inside) {
  // Most parentheses of law text open with a number or a quote: no note.
  const std::size_t start = SkipBlanks(inside.substr(0, kNoteWordBytes), 0);
  if (start >= inside.size() || !IsLetterPoint(At(inside, start).value)) return NoteKind::kText;
  const std::vector<std::string> words = FirstWords(inside);
  if (words.empty()) return NoteKind::kText;
  std::size_t at = 0;
  if (IsDeviceWord(words[0]) && words.size() > 1) {
    at = (words[1] == "unico" && words.size() > 2) ? 2 : 1;
  }
  if (IsRevocationWord(words[at])) return NoteKind::kRevocation;
  if (IsAmendmentWord(words[at])) return NoteKind::kAmendment;
  return NoteKind::kText;
}

// The site's short notes, which stand after a note or alone: "(...) Vigência".
constexpr std::array<string_view, 6> kShortNotes{
    {"vigencia encerrada", "vigencia", "producao de efeitos", "producao de efeito", "mensagem de veto", "regulamento"}};

std::size_t ShortNoteAt(string_view s, std::size_t at) {
  for (const string_view note : kShortNotes) {
    if (const std::size_t n = MatchFolded(s, at, note)) return n;
  }
  return 0;
}

// Every opening parenthesis of the text with the one that closes it, in one pass; a
// parenthesis holds others.
std::vector<Parenthesis> Parentheses(string_view s) {
  std::vector<Parenthesis> all;
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '(') {
      open.push_back(all.size());
      all.push_back(Parenthesis{i});
    } else if (s[i] == ')' && !open.empty()) {
      all[open.back()].close = i;
      open.pop_back();
    }
  }
  return all;
}

// Past the short notes that follow a note: "(Incluído pela Lei nº ...) Vigência".
std::size_t SkipShortNotes(string_view s, std::size_t i) {
  for (;;) {
    const std::size_t next = SkipBlanks(s, i);
    const std::size_t n = next < s.size() ? ShortNoteAt(s, next) : 0;
    if (n == 0) return i;
    i = next + n;
  }
}

// A reference the page left without its parenthesis: "Vide Lei nº 8.072, de 25.7.90", up to
// the date; 0 when the text at `s` is none.
std::size_t BareReferenceBytes(string_view s) {
  if (!s.starts_with("Vide ")) return 0;
  const std::size_t comma = s.substr(0, kNoteWordBytes).find(", de ");
  if (comma == string_view::npos) return 0;
  std::size_t end = comma + 5;
  const std::size_t date = end;
  while (end < s.size() && ((s[end] >= '0' && s[end] <= '9') || s[end] == '.')) ++end;
  return end > date ? end : 0;
}

// The bytes of an article label "Art. 189. " at `i` up to what follows it, 0 when there is none.
std::size_t GluedLabelBytes(string_view s, std::size_t i) {
  if (!s.substr(i).starts_with("Art")) return 0;
  std::size_t j = i + 3;
  if (j < s.size() && s[j] == '.') ++j;
  j = SkipBlanks(s, j);
  const std::size_t digits = j;
  while (j < s.size() && ((s[j] >= '0' && s[j] <= '9') || s[j] == '.')) ++j;
  if (j == digits) return 0;
  if (s.substr(j).starts_with("\xC2\xBA") || s.substr(j).starts_with("\xC2\xB0")) j += 2;
  if (j + 1 < s.size() && s[j] == '-' && s[j + 1] >= 'A' && s[j + 1] <= 'Z') j += 2;
  if (j < s.size() && s[j] == '.') ++j;
  j = SkipBlanks(s, j);
  return j < s.size() ? j - i : 0;
}

}  // namespace qv::datasets::law_text
