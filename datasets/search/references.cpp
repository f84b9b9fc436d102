#include "references.h"

#include <array>
#include <cstddef>

#include "ansi.h"
#include "article_lookup.h"

namespace qv::datasets {
namespace {

constexpr std::size_t kNone = std::string_view::npos;
// Blanks taken between two words of one reference; more end it.
constexpr std::size_t kMaxBlanks = 3;
// Characters of an article or act number, thousands dots included.
constexpr std::size_t kMaxNumber = 9;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }
bool IsOrdinal(char c) { return c == '\xBA' || c == '\xB0' || c == '\xAA'; }
bool IsWordChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  return IsAsciiLetter(c) || IsDigit(c) || IsOrdinal(c) || (u >= 0xC0 && u != 0xD7 && u != 0xF7);
}
bool IsQuote(char c) { return c == '"' || c == '\x93' || c == '\x94'; }
bool IsRomanLetter(char c) { return c == 'I' || c == 'V' || c == 'X' || c == 'L' || c == 'C' || c == 'D' || c == 'M'; }

struct Text {
  std::string_view t;

  char At(std::size_t i) const { return i < t.size() ? t[i] : '\0'; }
  std::size_t SkipBlanks(std::size_t i, std::size_t most = kMaxBlanks) const {
    for (std::size_t k = 0; k < most && IsBlank(At(i)); ++k) ++i;
    return i;
  }
  std::size_t WordEnd(std::size_t i) const {
    while (i < t.size() && IsWordChar(t[i])) ++i;
    return i;
  }
  // The end of `word` (case ignored) at `i` when a whole word stands there, else kNone.
  std::size_t Word(std::size_t i, std::string_view word) const {
    if (i > t.size() || t.size() - i < word.size()) return kNone;
    for (std::size_t k = 0; k < word.size(); ++k) {
      if (platform::UpperChar1252(t[i + k]) != platform::UpperChar1252(word[k])) return kNone;
    }
    const std::size_t end = i + word.size();
    return IsWordChar(At(end)) ? kNone : end;
  }
  // The same for a word written exactly so (abbreviations in capitals).
  std::size_t ExactWord(std::size_t i, std::string_view word) const {
    if (i > t.size() || t.substr(i, word.size()) != word) return kNone;
    const std::size_t end = i + word.size();
    return IsWordChar(At(end)) ? kNone : end;
  }
  // The first of `words` that stands at `i`, with blanks between its parts as written.
  std::size_t AnyWord(std::size_t i, std::initializer_list<std::string_view> words) const {
    for (std::string_view w : words) {
      if (const std::size_t end = Word(i, w); end != kNone) return end;
    }
    return kNone;
  }
  // A name of several words (case ignored; any single blank between words matches a blank).
  std::size_t Name(std::size_t i, std::string_view name, bool exact) const {
    if (exact) return ExactWord(i, name);
    std::size_t k = 0;
    while (k < name.size()) {
      if (i >= t.size()) return kNone;
      if (name[k] == ' ') {
        if (!IsBlank(t[i])) return kNone;
      } else if (platform::UpperChar1252(t[i]) != platform::UpperChar1252(name[k])) {
        return kNone;
      }
      ++i;
      ++k;
    }
    return IsWordChar(At(i)) ? kNone : i;
  }
};

bool IsAbbreviation(std::string_view name) {
  for (char c : name) {
    if (!(c >= 'A' && c <= 'Z')) return false;
  }
  return true;
}

// Digits with thousands dots, at most kMaxNumber characters; the digits without dots.
std::size_t TakeNumber(const Text& x, std::size_t i, std::string& digits) {
  digits.clear();
  const std::size_t start = i;
  while (i - start <= kMaxNumber) {
    const char c = x.At(i);
    if (IsDigit(c)) {
      digits += c;
      ++i;
    } else if (c == '.' && i > start && IsDigit(x.At(i + 1)) && IsDigit(x.At(i - 1))) {
      ++i;
    } else {
      break;
    }
  }
  if (digits.empty() || i - start > kMaxNumber) return kNone;
  const std::size_t nonZero = digits.find_first_not_of('0');
  digits.erase(0, nonZero == std::string::npos ? digits.size() - 1 : nonZero);
  return i;
}

// An article label at `i` ("47", "5º", "1.368-C", "121-A"); its end, the label normalized.
std::size_t TakeLabel(const Text& x, std::size_t i, std::string& label) {
  std::string digits;
  std::size_t p = TakeNumber(x, i, digits);
  if (p == kNone) return kNone;
  if (IsOrdinal(x.At(p))) {
    ++p;
  } else if ((x.At(p) == 'o') && !IsWordChar(x.At(p + 1))) {
    ++p;
  }
  // "121-A", "359-M-A": groups of letters, each after a dash.
  for (int group = 0; group < 3 && x.At(p) == '-' && IsAsciiLetter(x.At(p + 1)); ++group) {
    std::size_t q = p + 1;
    while (q - p <= 4 && IsAsciiLetter(x.At(q))) ++q;
    if (q - p - 1 > 3 || (IsWordChar(x.At(q)))) break;
    p = q;
  }
  if (IsWordChar(x.At(p))) return kNone;
  label = NormalizeTypedArticle(x.t.substr(i, p - i));
  return label.empty() ? kNone : p;
}

std::size_t TakeRoman(const Text& x, std::size_t i) {
  std::size_t p = i;
  while (p - i < 9 && IsRomanLetter(x.At(p))) ++p;
  return p > i && !IsWordChar(x.At(p)) ? p : kNone;
}

// An ordinal or cardinal number as paragraphs are numbered: "4º", "10".
std::size_t TakeParagraphNumber(const Text& x, std::size_t i) {
  std::string digits;
  std::size_t p = TakeNumber(x, i, digits);
  if (p == kNone) return kNone;
  if (IsOrdinal(x.At(p))) ++p;
  return IsWordChar(x.At(p)) ? kNone : p;
}

// One unit of narrowing words after an article: "caput", "§ 2º", "parágrafo único", "inciso
// VI", "alínea a", "LXVIII", "e seus parágrafos".
std::size_t TakeNarrowingUnit(const Text& x, std::size_t i) {
  if (std::size_t p = x.Word(i, "caput"); p != kNone) return p;
  if (x.At(i) == '\xA7') {
    std::size_t p = i + 1;
    if (x.At(p) == '\xA7') ++p;
    return TakeParagraphNumber(x, x.SkipBlanks(p));
  }
  if (std::size_t p = x.AnyWord(i, {"par\xE1grafo", "par\xE1grafos"}); p != kNone) {
    const std::size_t q = x.SkipBlanks(p);
    if (std::size_t r = x.Word(q, "\xFAnico"); r != kNone) return r;
    return TakeParagraphNumber(x, q);
  }
  if (std::size_t p = x.AnyWord(i, {"inciso", "incisos"}); p != kNone) return TakeRoman(x, x.SkipBlanks(p));
  if (std::size_t p = x.AnyWord(i, {"al\xEDnea", "al\xEDneas"}); p != kNone) {
    std::size_t q = x.SkipBlanks(p);
    // 'alínea "c"', as some texts quote it.
    const bool quoted = IsQuote(x.At(q));
    q += quoted ? 1 : 0;
    if (!IsAsciiLetter(x.At(q)) || IsWordChar(x.At(q + 1))) return kNone;
    return quoted && IsQuote(x.At(q + 1)) ? q + 2 : q + 1;
  }
  if (std::size_t p = x.Word(i, "e"); p != kNone) {
    const std::size_t q = x.SkipBlanks(p);
    // "art. 578 e seguintes": the articles after it, of the same law.
    if (std::size_t r = x.AnyWord(q, {"seguintes"}); r != kNone) return r;
    std::size_t r = x.AnyWord(q, {"seus", "seu"});
    if (r == kNone) return kNone;
    r = x.SkipBlanks(r);
    if (std::size_t s = x.AnyWord(r, {"par\xE1grafos", "incisos"}); s != kNone) return s;
    if (std::size_t s = x.Word(r, "par\xE1grafo"); s != kNone) {
      const std::size_t u = x.Word(x.SkipBlanks(s), "\xFAnico");
      return u == kNone ? s : u;
    }
    return kNone;
  }
  return TakeRoman(x, i);
}

// Narrowing units after an article, joined by commas, blanks or "e"; the end of the last.
std::size_t TakeNarrowingTail(const Text& x, std::size_t i) {
  std::size_t end = i;
  for (;;) {
    // "art. 1º , alínea c": a blank may stand before the comma.
    std::size_t p = x.SkipBlanks(end);
    if (x.At(p) == ',') ++p;
    p = x.SkipBlanks(p);
    if (p == end) break;
    std::size_t unit = TakeNarrowingUnit(x, p);
    // '"caput"', as some texts quote it.
    if (unit == kNone && IsQuote(x.At(p))) {
      unit = TakeNarrowingUnit(x, p + 1);
      if (unit != kNone && IsQuote(x.At(unit))) ++unit;
    }
    if (unit == kNone) {
      // "I e II": a unit after "e".
      const std::size_t e = x.Word(p, "e");
      if (e == kNone || end == i) break;
      unit = TakeNarrowingUnit(x, x.SkipBlanks(e));
      if (unit == kNone) break;
    }
    end = unit;
  }
  return end;
}

std::size_t TakeYear(const Text& x, std::size_t i, int& year) {
  std::size_t p = i;
  while (p - i < 4 && IsDigit(x.At(p))) ++p;
  if (IsDigit(x.At(p)) || IsWordChar(x.At(p))) return kNone;
  const std::size_t n = p - i;
  if (n != 2 && n != 4) return kNone;
  int value = 0;
  for (std::size_t k = i; k < p; ++k) value = value * 10 + (x.t[k] - '0');
  year = n == 4 ? value : (value >= 30 ? 1900 + value : 2000 + value);
  return p;
}

// ", de 25 de julho de 1990", ", de 2019", ", de 11.7.1984", ", de 11/07/1984", "/1990".
std::size_t TakeActDate(const Text& x, std::size_t i, int& year) {
  if (x.At(i) == '/') return TakeYear(x, i + 1, year);
  if (x.At(i) != ',') return kNone;
  std::size_t p = x.Word(x.SkipBlanks(i + 1), "de");
  if (p == kNone) return kNone;
  p = x.SkipBlanks(p);
  if (std::size_t q = TakeYear(x, p, year); q != kNone && q - p == 4) return q;
  // Day first.
  std::size_t q = p;
  while (q - p < 2 && IsDigit(x.At(q))) ++q;
  if (q == p) return kNone;
  if (IsOrdinal(x.At(q))) ++q;
  if (x.At(q) == '.' || x.At(q) == '/') {
    const char sep = x.At(q);
    std::size_t r = q + 1;
    const std::size_t m = r;
    while (r - m < 2 && IsDigit(x.At(r))) ++r;
    if (r == m || x.At(r) != sep) return kNone;
    return TakeYear(x, r + 1, year);
  }
  std::size_t r = x.Word(x.SkipBlanks(q), "de");
  if (r == kNone) return kNone;
  r = x.SkipBlanks(r);
  const std::size_t month = r;
  while (r - month < 10 && IsWordChar(x.At(r)) && !IsDigit(x.At(r))) ++r;
  if (r == month || IsWordChar(x.At(r))) return kNone;
  r = x.Word(x.SkipBlanks(r), "de");
  if (r == kNone) return kNone;
  return TakeYear(x, x.SkipBlanks(r), year);
}

std::size_t TakeAct(const Text& x, std::size_t i, ActNumber& act) {
  using Kind = ActNumber::Kind;
  Kind kind = Kind::kNone;
  std::size_t p = kNone;
  if ((p = x.Word(i, "Decreto")) != kNone) {
    kind = Kind::kDecreto;
    if ((x.At(p) == '-' || IsBlank(x.At(p))) && x.Word(p + 1, "Lei") != kNone) {
      kind = Kind::kDecretoLei;
      p = p + 4;
    }
  } else if ((p = x.Word(i, "Lei")) != kNone) {
    kind = Kind::kLei;
    if (std::size_t q = x.Word(x.SkipBlanks(p), "Complementar"); q != kNone) {
      kind = Kind::kLeiComplementar;
      p = q;
    }
  } else if ((p = x.Word(i, "Medida")) != kNone) {
    p = x.Word(x.SkipBlanks(p), "Provis\xF3ria");
    if (p == kNone) return kNone;
    kind = Kind::kMedidaProvisoria;
  } else {
    return kNone;
  }
  p = x.SkipBlanks(p);
  if (std::size_t q = x.Word(p, "Federal"); q != kNone) p = x.SkipBlanks(q);
  // "nº", "n.º", "n°", "no", "n."
  if (x.At(p) == 'n' || x.At(p) == 'N') {
    std::size_t q = p + 1;
    if (x.At(q) == '.') ++q;
    if (IsOrdinal(x.At(q)) || x.At(q) == 'o') {
      ++q;
    } else if (q == p + 1 && IsBlank(x.At(q)) && x.At(q + 1) == 'o' && !IsWordChar(x.At(q + 2))) {
      q += 2;  // "n o", as some pages write it
    } else if (q == p + 1) {
      return kNone;
    }
    if (x.At(q) == '.') ++q;
    p = x.SkipBlanks(q);
  }
  std::string digits;
  std::size_t end = TakeNumber(x, p, digits);
  if (end == kNone || IsWordChar(x.At(end))) return kNone;
  act = ActNumber{kind, std::move(digits), 0};
  int year = 0;
  if (const std::size_t dated = TakeActDate(x, end, year); dated != kNone) {
    act.year = year;
    end = dated;
  }
  return end;
}

// The known law whose name is longest at `i`; its end and index.
std::size_t TakeKnownName(const Text& x, std::size_t i, int& known) {
  std::size_t best = kNone;
  const std::span<const KnownLaw> table = KnownLaws();
  for (std::size_t k = 0; k < table.size(); ++k) {
    for (std::string_view name : table[k].names) {
      const std::size_t end = x.Name(i, name, IsAbbreviation(name));
      if (end != kNone && (best == kNone || end > best)) {
        best = end;
        known = static_cast<int>(k);
      }
    }
  }
  return best;
}

// `w` upper-cased equals `upper`; no allocation, as it runs for every word of a text.
bool IsFolded(std::string_view w, std::string_view upper) {
  if (w.size() != upper.size()) return false;
  for (std::size_t k = 0; k < w.size(); ++k) {
    if (platform::UpperChar1252(w[k]) != upper[k]) return false;
  }
  return true;
}

bool StartsFolded(std::string_view w, std::string_view upper) {
  return w.size() >= upper.size() && IsFolded(w.substr(0, upper.size()), upper);
}

bool IsArticleWord(std::string_view w, bool& plural) {
  plural = IsFolded(w, "ARTS") || IsFolded(w, "ARTIGOS");
  return plural || IsFolded(w, "ART") || IsFolded(w, "ARTIGO");
}

// "Ato das Disposições Constitucionais Transitórias" or "ADCT" at `i`: its end, or kNone.
std::size_t TakeTransitionalAct(const Text& x, std::size_t i) {
  if (std::size_t p = x.ExactWord(i, "ADCT"); p != kNone) return p;
  return x.Name(i,
                "Ato das Disposi\xE7\xF5"
                "es Constitucionais Transit\xF3rias",
                false);
}

// What names the law after the articles: "deste Código", "do Código Penal", "da Lei nº ...".
// Its end, or kNone when the words name none.
std::size_t TakeLaw(const Text& x, std::size_t i, LawMention& law) {
  using Part = LawMention::Part;
  std::size_t p = x.SkipBlanks(i);
  if (x.At(p) == ',') ++p;
  p = x.SkipBlanks(p);
  if (std::size_t q = x.AnyWord(p, {"deste", "desta"}); q != kNone) {
    q = x.SkipBlanks(q);
    law = LawMention{};
    if (std::size_t r = TakeTransitionalAct(x, q); r != kNone) {
      law.part = Part::kNamed;
      law.partName = "ADCT";
      return r;
    }
    // "deste Ato": the part the text is read in, as a bare "art. 5º".
    if (std::size_t r = x.Word(q, "Ato"); r != kNone) return r;
    // The law's own name: its body, wherever the text stands ("desta Constituição" in the ADCT).
    std::size_t r = x.AnyWord(q, {"C\xF3"
                                  "digo",
                                  "Constitui\xE7\xE3o", "Consolida\xE7\xE3o", "Estatuto"});
    if (r != kNone) {
      law.part = Part::kBody;
      return r;
    }
    if ((r = x.Word(q, "Regulamento")) != kNone) return r;
    if ((r = x.Word(q, "Decreto")) != kNone && (x.At(r) == '-' || IsBlank(x.At(r))) && x.Word(r + 1, "Lei") != kNone) {
      return r + 4;
    }
    if ((r = x.Word(q, "Lei")) != kNone) {
      if (std::size_t s = x.Word(x.SkipBlanks(r), "Complementar"); s != kNone) r = s;
      return r;
    }
    return kNone;
  }
  std::size_t q = x.AnyWord(p, {"do", "da", "no", "na", "pelo", "pela"});
  if (q == kNone) return kNone;
  q = x.SkipBlanks(q);
  ActNumber act;
  if (std::size_t r = TakeAct(x, q, act); r != kNone) {
    law = LawMention{LawMention::Kind::kAct, -1, std::move(act), Part::kBody, {}};
    return r;
  }
  if (std::size_t r = TakeTransitionalAct(x, q); r != kNone) {
    // The Constitution's: the first of the known laws.
    law = LawMention{LawMention::Kind::kKnown, 0, {}, Part::kNamed, "ADCT"};
    return r;
  }
  int known = -1;
  if (std::size_t r = TakeKnownName(x, q, known); r != kNone) {
    law = LawMention{LawMention::Kind::kKnown, known, {}, Part::kBody, {}};
    return r;
  }
  return kNone;
}

// After articles that name no law: whether a law is named a few words on ("art. 2º, letra a,
// do Decreto-Lei nº 3.710"), past words not understood. The words end at a stop, a bracket, a
// line end or another article, which may name its own law.
bool LawNamedFurtherOn(const Text& x, std::size_t i) {
  constexpr int kMostWords = 5;
  std::size_t p = i;
  for (int words = 0; words <= kMostWords; ++words) {
    while (p < x.t.size() && (IsBlank(x.t[p]) || x.t[p] == ',' || x.t[p] == '\xA7' || IsQuote(x.t[p]))) ++p;
    if (p >= x.t.size() || !IsWordChar(x.t[p])) return false;
    const std::size_t end = x.WordEnd(p);
    bool plural = false;
    const std::string_view w = x.t.substr(p, end - p);
    if (IsArticleWord(w, plural)) return false;
    if (x.AnyWord(p, {"do", "da", "no", "na", "pelo", "pela"}) != kNone) {
      const std::size_t q = x.SkipBlanks(end);
      ActNumber act;
      int known = -1;
      if (TakeAct(x, q, act) != kNone || TakeTransitionalAct(x, q) != kNone || TakeKnownName(x, q, known) != kNone) {
        return words > 0;
      }
    }
    p = end;
    if (x.At(p) == '.' && IsWordChar(x.At(p + 1))) ++p;  // "n." within an act's number
  }
  return false;
}

bool StartsNote(std::string_view w) {
  for (std::string_view start :
       {"REDA", "INCLU", "VIDE", "REVOG", "ACRESC", "RENUMER", "VIG", "REGULAMENT", "PRODU", "ALTERAD", "SUPRIM",
        "VETAD", "EXPRESS", "TRANSFORM", "RESTABELEC", "PROMULG", "CONVERT", "NR"}) {
    if (StartsFolded(w, start)) return true;
  }
  return false;
}

bool IsNarrowingHead(std::string_view w) {
  for (std::string_view head :
       {"INCISO", "INCISOS", "PAR\xC1GRAFO", "PAR\xC1GRAFOS", "AL\xCDNEA", "AL\xCDNEAS", "CAPUT", "ITEM", "ITENS"}) {
    if (IsFolded(w, head)) return true;
  }
  return false;
}

bool IsNarrowingItem(std::string_view w) {
  if (w.size() == 1 && w[0] >= 'a' && w[0] <= 'z') return true;  // alínea a
  bool roman = true;
  for (char c : w) roman = roman && IsRomanLetter(c);
  if (roman) return true;
  std::size_t digits = 0;
  while (digits < w.size() && IsDigit(w[digits])) ++digits;
  if (digits > 0 && (digits == w.size() || (digits + 1 == w.size() && IsOrdinal(w[digits])))) return true;
  return IsFolded(w, "\xDANICO");
}

bool IsConnector(std::string_view w) {
  if (w.size() > 4) return false;
  for (std::string_view c : {"E",  "OU",  "DO",   "DA", "DOS", "DAS", "NO", "NA",   "NOS",  "NAS",
                             "AO", "AOS", "\xC0", "O",  "A",   "OS",  "AS", "PELO", "PELA", "NEM"}) {
    if (IsFolded(w, c)) return true;
  }
  return false;
}

// The scan: a forward walk over words, with what narrows the next article and the references
// still waiting for a law ("no art. 14 ou no art. 27 do Código Penal").
class Finder {
 public:
  explicit Finder(std::string_view text) : x_{text} {}

  std::vector<Reference> Run() {
    const std::string_view t = x_.t;
    std::size_t i = 0;
    while (i < t.size()) {
      const char c = t[i];
      if (c == '\r' || c == '\n') {
        Break();
        noteDepth_ = 0;
        lineStart_ = true;
        ++i;
        continue;
      }
      if (IsBlank(c) || c == '"' || c == '\x93' || c == '\x94') {
        ++i;
        continue;
      }
      if (c == ',') {
        ++i;
        continue;
      }
      if (c == '(') {
        Break();
        if (noteDepth_ > 0) {
          ++noteDepth_;
        } else {
          const std::size_t w = x_.SkipBlanks(i + 1);
          if (StartsNote(t.substr(w, x_.WordEnd(w) - w))) noteDepth_ = 1;
        }
        lineStart_ = false;
        ++i;
        continue;
      }
      if (c == ')') {
        Break();
        if (noteDepth_ > 0) --noteDepth_;
        lineStart_ = false;
        ++i;
        continue;
      }
      if (c == '\xA7') {
        if (narrowStart_ == kNone) narrowStart_ = i;
        lineStart_ = false;
        ++i;
        continue;
      }
      if (!IsWordChar(c)) {
        Break();
        lineStart_ = false;
        ++i;
        continue;
      }
      const std::size_t j = x_.WordEnd(i);
      const bool atLineStart = lineStart_;
      lineStart_ = false;
      i = Word(i, j, atLineStart);
    }
    return std::move(out_);
  }

 private:
  void Break() {
    narrowStart_ = kNone;
    waiting_ = kNone;
  }

  std::size_t Word(std::size_t i, std::size_t j, bool atLineStart) {
    const std::string_view w = x_.t.substr(i, j - i);
    bool plural = false;
    // An article's own heading ("Art. 47 ...", capitalised, beginning its line) refers to nothing.
    if (IsArticleWord(w, plural) && !(atLineStart && w.front() == 'A')) {
      if (const std::size_t end = Articles(i, j, plural); end != kNone) return end;
    }
    ActNumber act;
    if (const std::size_t end = TakeAct(x_, i, act); end != kNone) {
      Break();
      out_.push_back(Reference{i,
                               end,
                               {},
                               LawMention{LawMention::Kind::kAct, -1, std::move(act), LawMention::Part::kBody, {}},
                               noteDepth_ > 0});
      return end;
    }
    if (IsNarrowingHead(w)) {
      if (narrowStart_ == kNone) narrowStart_ = i;
    } else if (narrowStart_ != kNone && IsNarrowingItem(w)) {
      // goes on narrowing
    } else if (!IsConnector(w)) {
      Break();
    }
    return j;
  }

  // The articles from the word "art" at i (ending at j); the end of what they cover, or kNone.
  std::size_t Articles(std::size_t i, std::size_t j, bool plural) {
    std::size_t p = j;
    if (x_.At(p) == '.') ++p;
    p = x_.SkipBlanks(p);
    std::string label;
    std::size_t end = TakeLabel(x_, p, label);
    if (end == kNone) return kNone;
    const bool inNote = noteDepth_ > 0;
    const std::size_t first = out_.size();
    out_.push_back(Reference{narrowStart_ == kNone ? i : narrowStart_, 0, label, {}, inNote});
    end = TakeNarrowingTail(x_, end);
    out_.back().end = end;
    // "arts. 155 e 157", "arts. 33 a 37", "arts. 1º, 2º e 3º": one reference per number.
    while (plural) {
      std::size_t q = end;
      if (x_.At(q) == ',') ++q;
      q = x_.SkipBlanks(q);
      if (std::size_t r = x_.AnyWord(q, {"e", "ou", "a", "at\xE9"}); r != kNone) q = x_.SkipBlanks(r);
      if (q == end) break;
      const std::size_t itemEnd = TakeLabel(x_, q, label);
      if (itemEnd == kNone) break;
      end = TakeNarrowingTail(x_, itemEnd);
      out_.push_back(Reference{q, end, label, {}, inNote});
    }
    LawMention law;
    if (const std::size_t lawEnd = TakeLaw(x_, end, law); lawEnd != kNone) {
      end = lawEnd;
      out_.back().end = end;
      for (std::size_t k = first; k < out_.size(); ++k) out_[k].law = law;
      // Those before, with no law of their own, share it.
      if (waiting_ != kNone) {
        for (std::size_t k = waiting_; k < first; ++k) out_[k].law = law;
      }
      waiting_ = kNone;
    } else if (LawNamedFurtherOn(x_, end)) {
      for (std::size_t k = waiting_ != kNone ? waiting_ : first; k < out_.size(); ++k) {
        out_[k].law = LawMention{LawMention::Kind::kUnread, -1, {}, LawMention::Part::kAsRead, {}};
      }
      waiting_ = kNone;
    } else if (waiting_ == kNone) {
      waiting_ = first;
    }
    narrowStart_ = kNone;
    return end;
  }

  Text x_;
  std::vector<Reference> out_;
  std::size_t narrowStart_ = kNone;
  std::size_t waiting_ = kNone;  // the first reference still waiting for a law
  int noteDepth_ = 0;
  bool lineStart_ = true;
};

}  // namespace

ActNumber ParseAct(std::string_view text) {
  ActNumber act;
  if (TakeAct(Text{text}, 0, act) == kNone) return {};
  return act;
}

std::vector<Reference> FindReferences(std::string_view text) { return Finder(text).Run(); }

}  // namespace qv::datasets
