#include "amendment_notes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "ansi.h"

namespace qv::datasets {

namespace {

// Windows-1252, as the data text is.
constexpr std::array<std::string_view, 6> kNoteOpenings = {
    "(Reda\xE7\xE3o dada",
    "(Inclu\xED"
    "do",
    "(Inclu\xED"
    "da",
    "(Vide",
    "(Vig\xEA"
    "ncia",
    "(Regulamento",
};
// The site's short notes, bare: they follow a note, or stand alone on a line of notes. The
// longer of two that begin alike comes first.
constexpr std::array<std::string_view, 6> kShortNotes = {
    "Vig\xEA"
    "ncia encerrada",
    "Vig\xEA"
    "ncia",
    "Produ\xE7\xE3o de efeitos",
    "Produ\xE7\xE3o de efeito",
    "Mensagem de veto",
    "Regulamento",
};
constexpr std::string_view kRevocation = "(Revogad";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\xA0'; }

bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u >= 0xC0;
}

// Where the parenthesis opened at `open` closes, nested ones skipped; npos when it does not.
std::size_t ClosingOf(std::string_view line, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < line.size(); ++i) {
    if (line[i] == '(') ++depth;
    if (line[i] == ')' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

std::size_t BlanksBefore(std::string_view line, std::size_t at) {
  while (at > 0 && IsBlank(line[at - 1])) --at;
  return at;
}

// The length of the short note at the start of `rest`, a whole word or words; 0 when none.
std::size_t ShortNoteAt(std::string_view rest) {
  for (const std::string_view note : kShortNotes) {
    if (rest.starts_with(note) && (rest.size() == note.size() || !IsWordByte(rest[note.size()]))) return note.size();
  }
  return 0;
}

}  // namespace

std::vector<Range> AmendmentNoteRanges(std::string_view line) {
  std::vector<Range> notes;
  std::size_t i = 0;
  // A short note counts after a note (a revocation too) or where the line holds notes alone,
  // never inside a sentence ("Da Vigência") nor opening one ("Vigência da Legislação"): those
  // at the line's start are taken back when something else follows.
  bool afterNote = false;
  bool leading = true;
  bool onlyNotes = true;
  std::size_t leadingNotes = 0;
  while (i < line.size()) {
    if (IsBlank(line[i])) {
      ++i;
      continue;
    }
    if (line[i] == '(') {
      const std::size_t close = ClosingOf(line, i);
      const std::string_view rest = line.substr(i);
      const bool note = close != std::string_view::npos &&
                        std::any_of(kNoteOpenings.begin(), kNoteOpenings.end(),
                                    [rest](std::string_view opening) { return rest.starts_with(opening); });
      leading = false;
      if (note) {
        const std::size_t start = BlanksBefore(line, i);
        notes.push_back({static_cast<int>(start), static_cast<int>(close + 1 - start)});
        afterNote = true;
        i = close + 1;
        continue;
      }
      onlyNotes = false;
      if (close == std::string_view::npos) break;  // an unclosed parenthesis holds the rest
      afterNote = rest.starts_with(kRevocation);
      i = close + 1;
      continue;
    }
    if (const std::size_t length = afterNote || leading ? ShortNoteAt(line.substr(i)) : 0; length != 0) {
      const std::size_t start = BlanksBefore(line, i);
      notes.push_back({static_cast<int>(start), static_cast<int>(i + length - start)});
      if (leading) ++leadingNotes;
      afterNote = true;
      i += length;
      continue;
    }
    afterNote = false;
    leading = false;
    onlyNotes = false;
    ++i;
  }
  if (!onlyNotes) notes.erase(notes.begin(), notes.begin() + static_cast<std::ptrdiff_t>(leadingNotes));
  return notes;
}

int HideAmendmentNotes(platform::RichText& richText, std::string_view word) {
  // The notes are found before anything is copied: most texts have none.
  struct Note {
    std::size_t paragraph;
    Range range;
  };
  std::vector<Note> notes;
  int hidden = 0;
  const std::vector<platform::Paragraph>& paragraphs = richText.document().paragraphs;
  std::string text;
  for (std::size_t p = 0; p < paragraphs.size(); ++p) {
    // The paragraph's text, one Windows-1252 byte per code unit.
    text.clear();
    for (const platform::Run& run : paragraphs[p].runs) {
      for (char16_t unit : run.text) {
        const int byte = platform::CodeUnitTo1252(unit);
        text += byte < 0 ? '?' : static_cast<char>(byte);
      }
    }
    // Line breaks inside the paragraph end the lines the notes are looked for in.
    std::size_t lineStart = 0;
    while (lineStart <= text.size()) {
      std::size_t lineEnd = text.find_first_of("\n\r\v", lineStart);
      if (lineEnd == std::string::npos) lineEnd = text.size();
      for (Range note : AmendmentNoteRanges(std::string_view(text).substr(lineStart, lineEnd - lineStart))) {
        note.start += static_cast<int>(lineStart);
        if (!word.empty()) {
          hidden +=
              static_cast<int>(HighlightRanges(std::string_view(text).substr(note.start, note.length), word).size());
        }
        notes.push_back({p, note});
      }
      lineStart = lineEnd + 1;
    }
  }
  if (notes.empty()) return 0;

  platform::Document document = richText.document();
  std::vector<platform::Paragraph> kept;
  kept.reserve(document.paragraphs.size());
  std::vector<bool> drop;
  auto note = notes.begin();
  for (std::size_t p = 0; p < document.paragraphs.size(); ++p) {
    platform::Paragraph& paragraph = document.paragraphs[p];
    if (note == notes.end() || note->paragraph != p) {
      kept.push_back(std::move(paragraph));
      continue;
    }
    std::size_t units = 0;
    for (const platform::Run& run : paragraph.runs) units += run.text.size();
    drop.assign(units, false);
    for (; note != notes.end() && note->paragraph == p; ++note) {
      std::fill(drop.begin() + note->range.start, drop.begin() + note->range.start + note->range.length, true);
    }
    std::size_t at = 0;
    bool visible = false;
    for (platform::Run& run : paragraph.runs) {
      std::u16string left;
      for (char16_t unit : run.text) {
        if (!drop[at]) {
          left += unit;
          visible = visible || (unit > u' ' && unit != u'\xA0');
        }
        ++at;
      }
      run.text = std::move(left);
    }
    if (visible) kept.push_back(std::move(paragraph));
  }
  if (kept.empty()) kept.emplace_back();
  document.paragraphs = std::move(kept);
  richText.SetDocument(std::move(document));
  return hidden;
}

}  // namespace qv::datasets
