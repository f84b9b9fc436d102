#include "law_articles.h"

#include <optional>

#include "ansi.h"
#include "article_lookup.h"
#include "law_markdown.h"
#include "law_text_notes.h"
#include "lines.h"

namespace qv::datasets::law_text {

namespace {

// A paragraph "Vide ..." longer than this is text, not a note.
constexpr std::size_t kMaxVideBytes = 300;
// Bytes of a title looked at for its article label.
constexpr std::size_t kLabelBytes = 64;
constexpr char kKeySeparator = '\x1F';
constexpr string_view kRevokedMark = " (revogado) ";

// ---- The canonical text

// A paragraph or title in the form in which two page forms of the same text are equal: notes
// of amendment left out, revocation notes as one mark, blanks, dashes, quotes, ordinals and
// case unified. Written in two steps: Add gathers, Finish settles blanks and dashes.
class Canonical {
 public:
  // Adds the text; returns whether it held text of the law beyond notes and the first
  // `skipBytes` (a device's label, which alone is no text in force).
  bool Add(string_view s, std::size_t skipBytes) {
    mark_ = raw_.size();
    const std::vector<Parenthesis> parentheses = Parentheses(s);
    std::size_t next = 0;  // the first parenthesis not yet passed
    bool substance = false;
    std::size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '(') {
        while (parentheses[next].open < i) ++next;
        const std::size_t close = parentheses[next].close;
        const std::size_t end = close == string_view::npos ? s.size() : close;
        const NoteKind kind = ClassifyParenthesis(s.substr(i + 1, end - i - 1));
        if (kind != NoteKind::kText) {
          raw_ += kind == NoteKind::kRevocation ? kRevokedMark : string_view(" ");
          i = SkipShortNotes(s, close == string_view::npos ? s.size() : close + 1);
          continue;
        }
      }
      if (s[i] == 'A' && (i == 0 || !IsLetterPoint(static_cast<unsigned char>(s[i - 1])))) {
        // "Usurpação de modelo Art. 189. (Revogado ...)": a revoked article the page glued to
        // the text before it, whose epigraph that text is. None of it is in force.
        const std::size_t note = GluedLabelBytes(s, i);
        if (note != 0 && s[i + note] == '(') {
          while (parentheses[next].open < i + note) ++next;
          const std::size_t close = parentheses[next].close;
          const std::size_t end = close == string_view::npos ? s.size() : close;
          if (ClassifyParenthesis(s.substr(i + note + 1, end - i - note - 1)) == NoteKind::kRevocation) {
            raw_.resize(mark_);
            raw_ += kRevokedMark;
            substance = false;
            i = SkipShortNotes(s, close == string_view::npos ? s.size() : close + 1);
            continue;
          }
        }
      }
      if (s[i] == 'V' && (i == 0 || !IsLetterPoint(static_cast<unsigned char>(s[i - 1])))) {
        if (const std::size_t n = BareReferenceBytes(s.substr(i))) {
          raw_ += ' ';
          i += n;
          continue;
        }
      }
      const CodePoint cp = At(s, i);
      if (i >= skipBytes && BaseChar(cp.value) != 0) substance = true;
      AddPoint(cp.value, s, i + cp.size);
      i += cp.size;
    }
    raw_ += ' ';
    return substance;
  }

  // Takes back what the last Add added.
  void Undo() { raw_.resize(mark_); }

  // The text settled: one blank only between two word characters, a dash that stands apart
  // (" - ", "§ 1º- ") left out as a blank, a run of dots as one.
  std::string Finish() const {
    std::string out;
    out.reserve(raw_.size());
    bool pendingBlank = false;
    for (std::size_t i = 0; i < raw_.size(); ++i) {
      const char c = raw_[i];
      if (c == ' ') {
        pendingBlank = true;
        continue;
      }
      if (c == '-') {
        const bool apartBefore = i == 0 || raw_[i - 1] == ' ';
        const bool apartAfter = i + 1 == raw_.size() || raw_[i + 1] == ' ';
        if (apartBefore || apartAfter) {
          pendingBlank = true;
          continue;
        }
      }
      if (pendingBlank && !out.empty() && IsWordByte(out.back()) && IsWordByte(c)) out += ' ';
      pendingBlank = false;
      if (c == '.' && !out.empty() && out.back() == '.') continue;
      out += c;
    }
    return out;
  }

 private:
  static bool IsWordByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z');
  }

  void AddPoint(char32_t c, string_view s, std::size_t after) {
    if (IsBlankPoint(c)) {
      raw_ += ' ';
    } else if (IsInvisible(c)) {
    } else if (IsDashPoint(c)) {
      raw_ += '-';
    } else if (c == 0x201C || c == 0x201D || c == 0x201E || c == 0xAB || c == 0xBB || c == 0x2033) {
      raw_ += '"';
    } else if (c == 0x2018 || c == 0x2019 || c == 0xB4 || c == '`' || c == 0x2032) {
      raw_ += '\'';
    } else if (c == 0x2026) {
      raw_ += "...";
    } else if (c == 0xB0 || c == 0xBA || ((c == 'o' || c == 'O') && AfterDigit() && !LetterAt(s, after))) {
      // "1o", "1°", "1 º" and "1º" are one ordinal.
      if (raw_.size() >= 2 && raw_.back() == ' ' && raw_[raw_.size() - 2] >= '0' && raw_[raw_.size() - 2] <= '9') {
        raw_.pop_back();
      }
      raw_ += "\xC2\xBA";
    } else if (c >= 'A' && c <= 'Z') {
      raw_ += static_cast<char>(c - 'A' + 'a');
    } else if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
      platform::AppendUtf8(raw_, c + 0x20);
    } else {
      platform::AppendUtf8(raw_, c);
    }
  }

  bool AfterDigit() const { return !raw_.empty() && raw_.back() >= '0' && raw_.back() <= '9'; }

  std::string raw_;
  std::size_t mark_ = 0;
};

// The bytes of a device's label at the start of a paragraph ("§ 2º", "Parágrafo único",
// "IV -", "a)"), 0 when it starts with none.
std::size_t DeviceLabelBytes(string_view s) {
  std::size_t i = SkipBlanks(s, 0);
  if (s.substr(i).starts_with("\xC2\xA7")) {  // §
    i = SkipBlanks(s, i + 2);
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.')) ++i;
    // "§ 2º-A": the ordinal and the letter of an inserted paragraph.
    if (s.substr(i).starts_with("\xC2\xBA") || s.substr(i).starts_with("\xC2\xB0")) {
      i += 2;
    } else if (i < s.size() && s[i] == 'o' && !LetterAt(s, i + 1)) {
      ++i;
    }
    if (i + 1 < s.size() && IsDashPoint(At(s, i).value)) {
      std::size_t j = i + At(s, i).size;
      std::size_t letters = 0;
      while (j < s.size() && s[j] >= 'A' && s[j] <= 'Z' && letters < 3) {
        ++j;
        ++letters;
      }
      if (letters > 0 && !LetterAt(s, j)) i = j;
    }
    return i;
  }
  if (const std::size_t n = MatchFolded(s, i, "paragrafo unico")) return i + n;
  std::size_t j = i;
  while (j < s.size() && string_view("IVXLCDM").find(s[j]) != string_view::npos) ++j;
  if (j > i) {
    const std::size_t k = SkipBlanks(s, j);
    if (k < s.size() && IsDashPoint(At(s, k).value)) return k;
  }
  if (i + 1 < s.size() && s[i] >= 'a' && s[i] <= 'z' && s[i + 1] == ')') return i + 2;
  return 0;
}

// ---- Articles of one text

// The label as the law writes it: "Art. 1º", "Art. 10", "Art. 1.368-C".
std::string ShownLabel(const std::string& normalised) {
  const std::size_t dash = normalised.find('-');
  const string_view number = string_view(normalised).substr(0, dash);
  std::string shown = "Art. ";
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (i > 0 && (number.size() - i) % 3 == 0) shown += '.';
    shown += number[i];
  }
  if (number.size() == 1 && number[0] != '0') shown += "\xC2\xBA";
  if (dash != std::string::npos) shown.append(normalised, dash);
  return shown;
}

// The title's start in the code page, enough for its label: "º" and "°" are what matter.
std::string LabelBytes1252(string_view title) {
  std::string out;
  for (std::size_t i = 0; i < title.size() && out.size() < kLabelBytes;) {
    const CodePoint cp = At(title, i);
    i += cp.size;
    const std::optional<unsigned char> byte = platform::CodePointTo1252(cp.value);
    out += byte ? static_cast<char>(*byte) : '?';
  }
  return out;
}

// The text without its notes, blanks collapsed, as a heading shows it.
std::string WithoutNotes(string_view s) {
  const std::vector<Parenthesis> parentheses = Parentheses(s);
  std::size_t next = 0;
  std::string out;
  std::size_t i = 0;
  bool blank = false;
  while (i < s.size()) {
    if (s[i] == '(') {
      while (parentheses[next].open < i) ++next;
      const std::size_t close = parentheses[next].close;
      const std::size_t end = close == string_view::npos ? s.size() : close;
      if (ClassifyParenthesis(s.substr(i + 1, end - i - 1)) != NoteKind::kText) {
        i = SkipShortNotes(s, close == string_view::npos ? s.size() : close + 1);
        blank = true;
        continue;
      }
    }
    const CodePoint cp = At(s, i);
    if (IsBlankPoint(cp.value)) {
      blank = true;
    } else {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out.append(s, i, cp.size);
    }
    i += cp.size;
  }
  return out;
}

// The law's own divisions, which may stand at the first level without being a part.
bool IsDivision(string_view title) {
  const std::vector<std::string> words = FirstWords(title);
  if (words.empty()) return false;
  const std::string& w = words[0];
  return w == "parte" || w == "livro" || w == "titulo" || w == "subtitulo" || w == "capitulo" || w == "secao" ||
         w == "subsecao";
}

// "# Título": a heading of the first level, as ParseLawMarkdown reads one.
bool IsFirstLevelHeading(string_view line) {
  std::size_t i = 0;
  while (i < line.size() && i < 3 && line[i] == ' ') ++i;
  if (i >= line.size() || line[i] != '#') return false;
  ++i;
  return i == line.size() || line[i] == ' ' || line[i] == '\t';
}

std::string Canon(string_view s) {
  Canonical canonical;
  canonical.Add(s, 0);
  return canonical.Finish();
}

// The article's paragraphs in canonical form, and whether any text of it is in force: text
// beyond notes, device labels and the italic epigraphs. A plain line is the law's text however
// short it is: only the Markdown's italics or headings make one a heading.
void ReadArticleText(const LawTopic& topic, Article& article) {
  Canonical canonical;
  bool substance = false;
  bool firstParagraph = true;
  for (const LawParagraph& paragraph : topic.paragraphs) {
    std::size_t from = 0;
    // The first paragraph opens with the bold label, which the key already holds.
    if (firstParagraph && !paragraph.runs.empty() && paragraph.runs[0].bold) from = 1;
    firstParagraph = false;
    std::string text;
    bool italicOnly = true;
    for (std::size_t r = from; r < paragraph.runs.size(); ++r) {
      const LawRun& run = paragraph.runs[r];
      text += run.text;
      if (!run.italic && SkipBlanks(run.text, 0) < run.text.size()) italicOnly = false;
    }
    // A quote mark of Markdown some pages leave before a line.
    std::size_t start = SkipBlanks(text, 0);
    while (start < text.size() && text[start] == '>') start = SkipBlanks(text, start + 1);
    text.erase(0, start);
    start = 0;
    // "Vide ..." standing alone is a note, and so is a short note alone ("Vigência").
    if (MatchFolded(text, start, "vide") != 0 && text.size() <= kMaxVideBytes) continue;
    if (const std::size_t n = ShortNoteAt(text, start); n != 0 && SkipBlanks(text, start + n) >= text.size()) {
      continue;
    }
    // An epigraph in italics is where page forms differ most (above or below the label, or
    // with the article before): it is no text in force.
    if (italicOnly) continue;
    // A device that holds no text (revoked, vetoed, only notes) is left out whole, label and
    // all: pages show it with or without its label, once or once per revoked line.
    if (!canonical.Add(text, DeviceLabelBytes(text))) {
      canonical.Undo();
      continue;
    }
    substance = true;
  }
  article.text = canonical.Finish();
  article.inForce = substance;
}

}  // namespace

LawText ReadText(string_view markdown) {
  LawText law;
  LawParseResult parsed = ParseLawMarkdown(markdown);
  if (!parsed.error.empty()) {
    law.error = std::move(parsed.error);
    law.errorLine = parsed.errorLine;
    return law;
  }
  law.title = std::move(parsed.code.name);
  if (markdown.starts_with("\xEF\xBB\xBF")) markdown.remove_prefix(3);
  const std::vector<string_view> lines = platform::SplitLines(markdown);

  std::string partKey;
  std::string part;
  for (const LawTopic& topic : parsed.code.topics) {
    const std::size_t line = static_cast<std::size_t>(topic.line);
    const bool firstLevel = line >= 1 && line <= lines.size() && IsFirstLevelHeading(lines[line - 1]);
    if (topic.hasChildren || firstLevel) {
      if (firstLevel && !IsDivision(topic.title)) {
        part = WithoutNotes(topic.title);
        partKey = Canon(part);
      }
      continue;
    }
    if (!topic.title.starts_with("Art.")) continue;
    Article article;
    std::string labelKey = NormalizeTitleArticle(LabelBytes1252(topic.title));
    if (labelKey.empty()) {
      // "Art. único" has no number; its words are its label.
      article.label = topic.title;
      labelKey = std::string(1, '~').append(Canon(topic.title));
    } else {
      article.label = ShownLabel(labelKey);
    }
    article.key.reserve(partKey.size() + 1 + labelKey.size());
    article.key = partKey;
    article.key += kKeySeparator;
    article.key += labelKey;
    article.part = part;
    ReadArticleText(topic, article);
    law.articles.push_back(std::move(article));
  }
  return law;
}

}  // namespace qv::datasets::law_text
