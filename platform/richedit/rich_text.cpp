/*
 * Keeps a Document model together with a per-paragraph index (paragraphs_) that maps character
 * positions and line numbers to paragraphs. Positions count every \v unit and every paragraph end
 * as two characters, while the model stores a \v as one code unit, so PlaceOf and LineAt turn
 * positions and lines into a paragraph and a unit offset. Text edits split, drop and rejoin runs
 * through SplitAt, ReworkUnits and JoinRuns, then call Reindex to rebuild the index and clamp the
 * selection. Format changes and UpperCase keep the unit count, so they skip Reindex.
 */
#include "rich_text.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <utility>

#include "ansi.h"
#include "files.h"
#include "utf16.h"

namespace qv::platform {
namespace {

// Counts code units, with each \v as one; Reindex stores the result as ParagraphIndex::units.
int UnitCount(const Paragraph& paragraph) {
  std::size_t count = 0;
  for (const Run& run : paragraph.runs) count += run.text.size();
  return static_cast<int>(count);
}

// Counts \v units; each adds one extra position and one more line in Reindex's totals.
int LineBreakCount(const Paragraph& paragraph) {
  std::size_t count = 0;
  for (const Run& run : paragraph.runs)
    count += static_cast<std::size_t>(std::count(run.text.begin(), run.text.end(), u'\v'));
  return static_cast<int>(count);
}

// What the codec gives: the code page has no non-breaking hyphen (RTF's "\\_"), so it is "?"
// here as everywhere else.
char Byte1252(char16_t unit) {
  // A negative result from CodeUnitTo1252 means the unit has no byte in the code page.
  const int byte = CodeUnitTo1252(unit);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

// Appends a run, joining it to the last one when the formats agree.
void AppendRun(std::vector<Run>& runs, Run run) {
  // An empty run adds nothing and is not stored.
  if (run.text.empty()) return;
  if (!runs.empty() && runs.back().format == run.format) {
    runs.back().text += run.text;
  } else {
    runs.push_back(std::move(run));
  }
}

// Makes a run start at `unit` (splitting the run that holds it) and returns its index; the
// number of runs when `unit` is the paragraph's end.
std::size_t SplitAt(std::vector<Run>& runs, int unit) {
  // Example: with runs "abc" and "de" and unit 4, the first run ends at 3, so "de" is split into
  // "d" and "e", and the result is 2, the index of "e".
  int at = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const int size = static_cast<int>(runs[i].text.size());
    if (unit <= at) return i;
    if (unit < at + size) {
      const auto offset = static_cast<std::size_t>(unit - at);
      Run tail{runs[i].text.substr(offset), runs[i].format};
      runs[i].text.resize(offset);
      runs.insert(runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
      return i + 1;
    }
    at += size;
  }
  // A unit at or past the text's end splits nothing.
  return runs.size();
}

// Joins neighbours of equal format among runs [first, last] and drops empty runs there.
void JoinRuns(std::vector<Run>& runs, std::size_t first, std::size_t last) {
  if (runs.empty()) return;
  // SetDocument passes runs.size() as last, so it is clamped to the last index here.
  last = std::min(last, runs.size() - 1);
  if (first > last) return;
  std::size_t out = first;  // the next place for a kept run
  for (std::size_t i = first; i <= last; ++i) {
    if (runs[i].text.empty()) continue;
    // The condition out > first keeps the run before first out of the joining; callers widen the
    // range by one to include it.
    if (out > first && runs[out - 1].format == runs[i].format) {
      runs[out - 1].text += runs[i].text;
    } else {
      if (out != i) runs[out] = std::move(runs[i]);
      ++out;
    }
  }
  // Slots in [out, last] were vacated by the compaction; runs after last keep their places.
  runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(out), runs.begin() + static_cast<std::ptrdiff_t>(last) + 1);
}

// Units [from, to) of a paragraph: `change` (when given) applies to their format, otherwise
// they are removed.
void ReworkUnits(Paragraph& paragraph, int from, int to, void (*change)(CharFormat&, const void*), const void* value) {
  // An empty or reversed range changes nothing.
  if (from >= to) return;
  std::vector<Run>& runs = paragraph.runs;
  const std::size_t first = SplitAt(runs, from);
  // The second split inserts only after the run at first, so index first stays valid and [first,
  // last) holds exactly the units [from, to).
  const std::size_t last = SplitAt(runs, to);
  if (change != nullptr) {
    for (std::size_t i = first; i < last; ++i) change(runs[i].format, value);
  } else {
    runs.erase(runs.begin() + static_cast<std::ptrdiff_t>(first), runs.begin() + static_cast<std::ptrdiff_t>(last));
  }
  // After an erase, the run that followed the removed stretch sits at first, so the join reaches
  // it and the run before it.
  const std::size_t lastTouched = change != nullptr ? last : first;
  JoinRuns(runs, first > 0 ? first - 1 : 0, lastTouched);
}

// The units of line `piece` of a paragraph: [first, second); second is where its \v stands
// or the paragraph's end.
std::pair<int, int> PieceRange(const Paragraph& paragraph, int piece) {
  // Example: in "ab\vcd", piece 0 is [0, 2) and piece 1 is [3, 5); the \v at 2 belongs to neither.
  int at = 0;
  int start = 0;
  int seen = 0;
  for (const Run& run : paragraph.runs) {
    for (const char16_t unit : run.text) {
      if (unit == u'\v') {
        if (seen == piece) return {start, at};
        ++seen;
        start = at + 1;
      }
      ++at;
    }
  }
  // The piece after the last \v ends at the paragraph's end; a piece number past the count also
  // lands here.
  return {start, at};
}

// The paragraph's runs again, with units in `marks` (sorted, not overlapping [from, to)
// stretches) changed by `change`; one pass, neighbours of one format joined.
template <typename Change>
void RestyleUnits(Paragraph& paragraph, const std::vector<std::pair<int, int>>& marks, const Change& change) {
  std::vector<Run> out;
  // Each mark can split at most two run boundaries, hence the extra room.
  out.reserve(paragraph.runs.size() + 2 * marks.size());
  int at = 0;
  std::size_t m = 0;
  for (Run& run : paragraph.runs) {
    const int size = static_cast<int>(run.text.size());
    int s = 0;
    while (s < size) {
      while (m < marks.size() && marks[m].second <= at + s) ++m;
      // Example: run "abcdef" at 0 with marks {(2, 4)} gives "ab" unchanged, "cd" changed and "ef"
      // unchanged, after m moves past the mark.
      int end = size;
      bool marked = false;
      if (m < marks.size()) {
        marked = marks[m].first <= at + s;
        end = std::min(size, (marked ? marks[m].second : marks[m].first) - at);
      }
      // A run that is not split is moved whole instead of copied.
      Run piece = s == 0 && end == size
                      ? std::move(run)
                      : Run{run.text.substr(static_cast<std::size_t>(s), static_cast<std::size_t>(end - s)), run.format};
      if (marked) change(piece.format);
      // AppendRun joins a piece to the previous one whenever the change made their formats equal.
      AppendRun(out, std::move(piece));
      s = end;
    }
    at += size;
  }
  paragraph.runs = std::move(out);
}

// Each font name once in the table, the empty name first; runs pointing outside the table
// get the empty name.
void TidyFonts(Document& document) {
  // Place 0 is kept for the empty name, which is also where unknown fonts go.
  std::vector<std::string> table{std::string()};
  // The keys view strings in document.fonts, which stay alive until the move at the end.
  std::unordered_map<std::string_view, int> places{{std::string_view(), 0}};
  std::vector<int> moved(document.fonts.size(), 0);
  for (std::size_t i = 0; i < document.fonts.size(); ++i) {
    // The first occurrence of a name decides its place. Example: fonts {"", "A", "A"} give table
    // {"", "A"} and moved {0, 1, 1}.
    const auto [place, added] = places.try_emplace(document.fonts[i], static_cast<int>(table.size()));
    if (added) table.push_back(document.fonts[i]);
    moved[i] = place->second;
  }
  for (Paragraph& paragraph : document.paragraphs) {
    for (Run& run : paragraph.runs) {
      const auto font = static_cast<std::size_t>(run.format.font);
      // A negative index, or one beyond the old table, becomes 0.
      run.format.font = run.format.font >= 0 && font < moved.size() ? moved[font] : 0;
    }
  }
  document.fonts = std::move(table);
}

// Callers pass piece ranges from PieceRange, so no \v reaches the output.
std::string Units1252(const Paragraph& paragraph, int from, int to) {
  std::string out;
  int at = 0;
  for (const Run& run : paragraph.runs) {
    for (const char16_t unit : run.text) {
      if (at >= from && at < to) out += Byte1252(unit);
      ++at;
    }
  }
  return out;
}

}  // namespace

bool RichText::LoadFromFile(const std::string& path) {
  // A file past the cap is no document anyone reads in a control: it fails to load whole.
  const std::optional<FileText> file = ReadFileText(path, kMaxTextFileBytes);
  if (!file || file->end == TextEnd::kLimit) return false;
  LoadFromString(file->bytes);
  return true;
}

void RichText::LoadFromString(std::string_view rtf) { SetDocument(ReadRtf(rtf)); }

void RichText::LoadPlainText(std::string_view text1252) { SetDocument(DocumentFromPlainText(text1252)); }

void RichText::SetText(std::string_view text1252) {
  Document document = DocumentFromPlainText(text1252);
  // Taking the current font table keeps the font index in format valid.
  document.fonts = document_.fonts;
  const Paragraph& first = document_.paragraphs.front();
  // A first paragraph with no runs gives the default format.
  const CharFormat format = first.runs.empty() ? CharFormat{} : first.runs.front().format;
  for (Paragraph& paragraph : document.paragraphs) {
    paragraph.format = first.format;
    for (Run& run : paragraph.runs) run.format = format;
  }
  SetDocument(std::move(document));
}

void RichText::UpperCase() {
  // Only unit values change, never their count, so positions and the index stay valid without
  // Reindex.
  for (Paragraph& paragraph : document_.paragraphs) {
    for (Run& run : paragraph.runs) {
      for (char16_t& unit : run.text) {
        // ASCII letters are shifted directly; units from 0x80 go through the code page.
        if (unit >= u'a' && unit <= u'z') {
          unit = static_cast<char16_t>(unit - 0x20);
        } else if (unit >= 0x80) {
          const int byte = CodeUnitTo1252(unit);
          // A unit with no byte in the code page stays as it is.
          if (byte < 0) continue;
          const auto upper = static_cast<unsigned char>(UpperChar1252(static_cast<char>(byte)));
          // The unit is written back only when UpperChar1252 returned a different byte.
          if (upper != byte) unit = static_cast<char16_t>(CodePointFrom1252(upper));
        }
      }
    }
  }
}

bool RichText::SaveToFile(const std::string& path) const { return WriteFileAtomically(path, SaveToString()); }

std::string RichText::SaveToString() const { return WriteRtf(document_); }

int RichText::LinesCount() const {
  const Paragraph& last = document_.paragraphs.back();
  // A last paragraph with no runs, or one ending in \v, ends with an empty line. Example: "ab\r\n"
  // loads as "ab" plus an empty paragraph, so totalLines_ is 2 and the result is 1.
  const bool lastEmpty = last.runs.empty() || last.runs.back().text.back() == u'\v';
  return totalLines_ - (lastEmpty ? 1 : 0);
}

std::string RichText::LinesStrings(int index) const {
  // The bound is totalLines_, so the uncounted empty last line still reads as "".
  if (index < 0 || index >= totalLines_) return {};
  const Line line = LineAt(index);
  const Paragraph& paragraph = document_.paragraphs[static_cast<std::size_t>(line.paragraph)];
  const auto [from, to] = PieceRange(paragraph, line.piece);
  return Units1252(paragraph, from, to);
}

void RichText::LinesDelete(int index) {
  if (index < 0 || index >= totalLines_) return;
  const Line line = LineAt(index);
  auto& paragraphs = document_.paragraphs;
  Paragraph& paragraph = paragraphs[static_cast<std::size_t>(line.paragraph)];
  const auto [from, to] = PieceRange(paragraph, line.piece);
  const bool lastParagraph = static_cast<std::size_t>(line.paragraph) + 1 == paragraphs.size();
  if (to < UnitCount(paragraph)) {
    ReworkUnits(paragraph, from, to + 1, nullptr, nullptr);  // the line and its \v
  } else if (lastParagraph) {
    // The last paragraph itself stays, so the model keeps at least one paragraph.
    ReworkUnits(paragraph, from, to, nullptr, nullptr);
  } else {
    // The paragraph's end goes with the line: what stays of it joins the next paragraph,
    // whose format the joined paragraph keeps.
    ReworkUnits(paragraph, from, to, nullptr, nullptr);
    Paragraph& next = paragraphs[static_cast<std::size_t>(line.paragraph) + 1];
    // The next paragraph's runs are moved over; AppendRun joins the first of them when its format
    // matches the last run left here.
    for (Run& run : next.runs) AppendRun(paragraph.runs, std::move(run));
    paragraph.format = next.format;
    paragraphs.erase(paragraphs.begin() + line.paragraph + 1);
  }
  // Unit, break and paragraph counts changed, so positions and line numbers are rebuilt.
  Reindex();
}

int RichText::LinesCountLeading(bool (*keep)(std::string_view line)) const {
  // The limit stops the count before an empty last line, which LinesCount leaves out.
  const int limit = LinesCount();
  int count = 0;
  std::string line;
  for (const Paragraph& paragraph : document_.paragraphs) {
    line.clear();
    for (const Run& run : paragraph.runs) {
      for (const char16_t unit : run.text) {
        if (unit != u'\v') {
          line += Byte1252(unit);
          continue;
        }
        // Counting ends at the first line keep rejects or at the limit, whichever comes first.
        if (count >= limit || !keep(line)) return count;
        ++count;
        line.clear();
      }
    }
    // The paragraph's last piece, which its paragraph end closes.
    if (count >= limit || !keep(line)) return count;
    ++count;
  }
  return count;
}

void RichText::LinesDeleteFirst(int count) {
  if (count <= 0) return;
  auto& paragraphs = document_.paragraphs;
  if (count >= totalLines_) {
    // Every line: the paragraphs before the last go whole, the last keeps its format only.
    paragraphs.erase(paragraphs.begin(), paragraphs.end() - 1);
    paragraphs.back().runs.clear();
  } else {
    // Deleting the whole of a paragraph that is not the last leaves the next one as it was.
    const Line line = LineAt(count);
    paragraphs.erase(paragraphs.begin(), paragraphs.begin() + line.paragraph);
    if (line.piece > 0) {
      Paragraph& first = paragraphs.front();
      // Drops the units before the kept piece, including the \v that closed the piece before it.
      ReworkUnits(first, 0, PieceRange(first, line.piece).first, nullptr, nullptr);
      if (first.runs.capacity() > 2 * first.runs.size()) first.runs.shrink_to_fit();
    }
  }
  // What a mass of deleted lines held goes back to the heap.
  if (paragraphs.capacity() > 2 * paragraphs.size()) paragraphs.shrink_to_fit();
  Reindex();
}

std::string RichText::Text() const {
  std::string out;
  // textLength_ equals the output length, since Reindex counts every break as two positions.
  out.reserve(static_cast<std::size_t>(textLength_));
  bool first = true;
  for (const Paragraph& paragraph : document_.paragraphs) {
    // CR LF goes between paragraphs, with none after the last.
    if (!first) out += "\r\n";
    first = false;
    for (const Run& run : paragraph.runs) {
      for (const char16_t unit : run.text) {
        if (unit == u'\v') {
          out += "\r\n";
        } else {
          out += Byte1252(unit);
        }
      }
    }
  }
  return out;
}

int RichText::TextLength() const { return textLength_; }

void RichText::SetSelStart(int position) {
  selStart_ = std::clamp(position, 0, textLength_);
  selLength_ = 0;
}

// The clamp depends on selStart_, so SetSelStart must come first.
void RichText::SetSelLength(int length) { selLength_ = std::clamp(length, 0, textLength_ - selStart_); }

int RichText::SelStart() const { return selStart_; }

int RichText::SelLength() const { return selLength_; }

void RichText::SetSelStyle(FontStyles styles) {
  // A lambda with no captures converts to the function pointer; value points at the parameter
  // copy, used only during the call.
  FormatSelection([](CharFormat& format, const void* value) { format.styles = *static_cast<const FontStyles*>(value); },
                  &styles);
}

void RichText::SetSelColor(std::optional<Rgb> color) {
  FormatSelection(
      [](CharFormat& format, const void* value) { format.color = *static_cast<const std::optional<Rgb>*>(value); },
      &color);
}

void RichText::SetRangesStyleAndColor(const std::vector<TextRange>& ranges, FontStyles styles,
                                      std::optional<Rgb> color) {
  // The change captures by reference; ChangeRanges calls it only before it returns.
  ChangeRanges(ranges, [&](CharFormat& format) {
    format.styles = styles;
    format.color = color;
  });
}

void RichText::SetRangesBackground(const std::vector<TextRange>& ranges, std::optional<Rgb> background) {
  ChangeRanges(ranges, [&](CharFormat& format) { format.background = background; });
}

void RichText::ChangeRanges(const std::vector<TextRange>& ranges, const std::function<void(CharFormat&)>& change) {
  // With no ranges, the selection is left as it was.
  if (ranges.empty()) return;
  // The ranges clamped as SetSelStart and SetSelLength clamp them, as [from, to) positions,
  // sorted and with overlapping or touching ones joined: the characters they cover are the same.
  std::vector<std::pair<int, int>> spans;
  spans.reserve(ranges.size());
  for (const TextRange& range : ranges) {
    // Writing each clamped range into the selection leaves the last range selected, as the header
    // promises; its length is clamped against its own start.
    selStart_ = std::clamp(range.start, 0, textLength_);
    selLength_ = std::clamp(range.length, 0, textLength_ - selStart_);
    if (selLength_ > 0) spans.emplace_back(selStart_, selStart_ + selLength_);
  }
  if (!std::is_sorted(spans.begin(), spans.end())) std::sort(spans.begin(), spans.end());
  std::size_t joined = 0;
  for (const auto& span : spans) {
    // Example: ranges (5, 3), (0, 2) and (1, 5) become spans (5, 8), (0, 2) and (1, 6), sort to
    // (0, 2), (1, 6), (5, 8), and join into (0, 8); (0, 2) and (2, 4) join as well because they
    // touch.
    if (joined > 0 && span.first <= spans[joined - 1].second) {
      spans[joined - 1].second = std::max(spans[joined - 1].second, span.second);
    } else {
      spans[joined++] = span;
    }
  }
  spans.resize(joined);

  // Positions to places as PlaceOf has them, by one cursor that only moves forward.
  const std::size_t count = paragraphs_.size();
  std::size_t p = 0;
  std::size_t run = 0;
  std::size_t inRun = 0;
  int at = 0;
  int unit = 0;
  auto placeOf = [&](int position) {
    while (p + 1 < count && paragraphs_[p + 1].start <= position) {
      ++p;
      // A new paragraph restarts the walk at its first unit.
      run = inRun = 0;
      at = unit = 0;
    }
    const ParagraphIndex& index = paragraphs_[p];
    const int offset = position - index.start;
    // With no \v, the position offset is the unit offset.
    if (index.lineBreaks == 0) return Place{static_cast<int>(p), std::clamp(offset, 0, index.units)};
    const std::vector<Run>& runs = document_.paragraphs[p].runs;
    // The walk continues from the previous call. This holds only because spans are sorted and each
    // from comes before its to, so positions never go back.
    while (unit < index.units && at < offset) {
      // A \v takes two positions but one unit.
      at += runs[run].text[inRun] == u'\v' ? 2 : 1;
      ++unit;
      if (++inRun == runs[run].text.size()) {
        ++run;
        inRun = 0;
      }
    }
    return Place{static_cast<int>(p), unit};
  };

  // Each paragraph is rebuilt once, with all its marked stretches.
  std::vector<std::pair<int, int>> marks;
  int marksOf = -1;
  auto mark = [&](int paragraph, int from, int to) {
    if (from >= to) return;
    if (paragraph != marksOf) {
      // Marks for a paragraph are applied when a later paragraph begins; since spans come in
      // order, each paragraph is rebuilt once.
      if (!marks.empty()) RestyleUnits(document_.paragraphs[static_cast<std::size_t>(marksOf)], marks, change);
      marks.clear();
      marksOf = paragraph;
    }
    marks.emplace_back(from, to);
  };
  for (const auto& [from, to] : spans) {
    const Place a = placeOf(from);
    const Place b = placeOf(to);
    // Paragraphs between the two ends are marked whole.
    for (int q = a.paragraph; q <= b.paragraph; ++q) {
      mark(q, q == a.paragraph ? a.offset : 0, q == b.paragraph ? b.offset : paragraphs_[static_cast<std::size_t>(q)].units);
    }
  }
  // Marks still collected for the last paragraph reached.
  if (!marks.empty()) RestyleUnits(document_.paragraphs[static_cast<std::size_t>(marksOf)], marks, change);
}

CharFormat RichText::SelFormat() const {
  // With an empty selection, the character before the caret is used; at position 0, the one at 0
  // is used.
  const int position = selLength_ == 0 && selStart_ > 0 ? selStart_ - 1 : selStart_;
  const Place place = PlaceOf(position);
  const Paragraph& paragraph = document_.paragraphs[static_cast<std::size_t>(place.paragraph)];
  int at = 0;
  for (const Run& run : paragraph.runs) {
    at += static_cast<int>(run.text.size());
    // The first run whose end lies past the offset holds the unit.
    if (place.offset < at) return run.format;
  }
  // An offset at the paragraph's end (the caret after its last unit, or a paragraph with no runs)
  // takes the last run's format or the default.
  return paragraph.runs.empty() ? CharFormat{} : paragraph.runs.back().format;
}

void RichText::Clear() { SetDocument(Document{}); }

void RichText::SetDocument(Document document) {
  document_ = std::move(document);
  // Other methods call front() and back() on the paragraphs, so at least one must exist.
  if (document_.paragraphs.empty()) document_.paragraphs.emplace_back();
  // A model from elsewhere may hold empty runs, neighbours of one format or a font twice.
  TidyFonts(document_);
  // Passing runs.size() as the last index is fine: JoinRuns clamps it.
  for (Paragraph& paragraph : document_.paragraphs) JoinRuns(paragraph.runs, 0, paragraph.runs.size());
  selStart_ = 0;
  selLength_ = 0;
  Reindex();
}

void RichText::Reindex() {
  const std::size_t count = document_.paragraphs.size();
  // There is one index entry per paragraph.
  paragraphs_.resize(count);
  if (paragraphs_.capacity() > 2 * count) paragraphs_.shrink_to_fit();
  int position = 0;
  int line = 0;
  for (std::size_t p = 0; p < count; ++p) {
    const Paragraph& paragraph = document_.paragraphs[p];
    ParagraphIndex& index = paragraphs_[p];
    index.start = position;
    index.firstLine = line;
    index.units = UnitCount(paragraph);
    index.lineBreaks = LineBreakCount(paragraph);
    position += index.units + index.lineBreaks + (p + 1 < count ? 2 : 0);
    line += index.lineBreaks + 1;
  }
  textLength_ = position;
  totalLines_ = line;
  // Deletions can shorten the text, so the selection is pulled inside it.
  selStart_ = std::min(selStart_, textLength_);
  selLength_ = std::min(selLength_, textLength_ - selStart_);
}

RichText::Place RichText::PlaceOf(int position) const {
  // The paragraph is the last one starting at or before position; a position exactly at a start
  // belongs to that paragraph.
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), position,
                                   [](int value, const ParagraphIndex& index) { return value < index.start; });
  const std::size_t p = it == paragraphs_.begin() ? 0 : static_cast<std::size_t>(it - paragraphs_.begin() - 1);
  const ParagraphIndex& index = paragraphs_[p];
  const int offset = position - index.start;
  // A position inside the CR LF that ends a paragraph is clamped to units, the paragraph's end.
  if (index.lineBreaks == 0) return {static_cast<int>(p), std::clamp(offset, 0, index.units)};
  // A line break is two positions but one unit.
  int at = 0;
  int unitIndex = 0;
  for (const Run& run : document_.paragraphs[p].runs) {
    for (const char16_t unit : run.text) {
      // A position between the CR and LF of a \v maps to the unit after it. Example: in "a\vb",
      // offsets 2 and 3 both give unit 2.
      if (at >= offset) return {static_cast<int>(p), unitIndex};
      at += unit == u'\v' ? 2 : 1;
      ++unitIndex;
    }
  }
  return {static_cast<int>(p), unitIndex};
}

RichText::Line RichText::LineAt(int index) const {
  // index must be at least 0: the first entry's firstLine is 0, so it then lies past begin.
  const auto it = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), index,
                                   [](int value, const ParagraphIndex& entry) { return value < entry.firstLine; });
  const std::size_t p = static_cast<std::size_t>(it - paragraphs_.begin() - 1);
  return {static_cast<int>(p), index - paragraphs_[p].firstLine};
}

void RichText::FormatSelection(void (*change)(CharFormat&, const void*), const void* value) {
  if (selLength_ <= 0) return;
  const Place from = PlaceOf(selStart_);
  const Place to = PlaceOf(selStart_ + selLength_);
  for (int p = from.paragraph; p <= to.paragraph; ++p) {
    const int a = p == from.paragraph ? from.offset : 0;
    const int b = p == to.paragraph ? to.offset : paragraphs_[static_cast<std::size_t>(p)].units;
    // Empty parts are skipped, such as a selection that ends exactly at a paragraph's start, where
    // b is 0.
    if (a < b) ReworkUnits(document_.paragraphs[static_cast<std::size_t>(p)], a, b, change, value);
  }
}

}  // namespace qv::platform
