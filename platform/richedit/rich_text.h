#pragma once

// The rich-text control behind the topic view, without a window: loads and saves RTF and
// offers the line, text and selection operations the view relies on. Positions are 0-based
// and count every line break (paragraph end or \line) as two characters, as Text has it.
// Strings handed out and taken in are Windows-1252 (a character it cannot hold reads "?").

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document.h"

namespace qv::platform {

// A stretch of positions, as SelStart and SelLength take them.
struct TextRange {
  int start = 0;
  int length = 0;
};

class RichText {
 public:
  // Replaces the content by the RTF (or plain text) in the file; false (content unchanged)
  // when the file cannot be read.
  bool LoadFromFile(const std::string& path);
  // Replaces the content by the RTF document; text not starting "{\rtf" loads as plain text.
  void LoadFromString(std::string_view rtf);
  // Replaces the content by plain Windows-1252 text (CR LF, CR or LF end a line).
  void LoadPlainText(std::string_view text1252);
  // Replaces the content by plain text in the current format of the first character.
  void SetText(std::string_view text1252);
  // Upper-cases every character Windows-1252 can hold, in place; lengths do not change.
  void UpperCase();

  // Writes the whole content as RTF, replacing the file; false when it cannot be written.
  bool SaveToFile(const std::string& path) const;
  // The whole content as RTF.
  std::string SaveToString() const;

  // Lines.Count: the number of hard lines; a last line that is empty does not count.
  int LinesCount() const;
  // Lines.Strings: the text of line `index` without its break; empty when out of range.
  std::string LinesStrings(int index) const;
  // Lines.Delete: removes line `index` with its break (the last line: its characters).
  void LinesDelete(int index);
  // How many lines from the first on `keep` holds true for (given each line as LinesStrings
  // has it), counting no further than LinesCount; one pass over the content.
  int LinesCountLeading(bool (*keep)(std::string_view line)) const;
  // The same as `count` times LinesDelete(0), in one pass.
  void LinesDeleteFirst(int count);

  // The whole plain text, line breaks as CR LF.
  std::string Text() const;
  // The length of Text.
  int TextLength() const;

  // SelStart: collapses the selection to `position` (clamped to 0..TextLength).
  void SetSelStart(int position);
  // SelLength: selects `length` characters from SelStart (clamped to the end).
  void SetSelLength(int length);
  int SelStart() const;
  int SelLength() const;
  // SelAttributes.Style: the selected characters take exactly these styles.
  void SetSelStyle(FontStyles styles);
  // SelAttributes.Color: the selected characters take this colour (nothing = automatic).
  void SetSelColor(std::optional<Rgb> color);
  // For each range in turn, the same as selecting it and setting SelAttributes.Style and
  // SelAttributes.Color, in one pass over the content; the last range stays selected.
  void SetRangesStyleAndColor(const std::vector<TextRange>& ranges, FontStyles styles, std::optional<Rgb> color);
  // The same over the background colour alone (nothing = none), keeping style and colour.
  void SetRangesBackground(const std::vector<TextRange>& ranges, std::optional<Rgb> background);
  // The format of the first selected character (of the one before the caret when empty).
  CharFormat SelFormat() const;

  // Empties the content (one empty paragraph) and the selection.
  void Clear();

  // The model, for a renderer.
  const Document& document() const { return document_; }
  // Replaces the model, dropping empty runs and joining neighbours of one format (the
  // selection collapses to 0).
  void SetDocument(Document document);

 private:
  struct Place {
    int paragraph = 0;
    int offset = 0;  // code units into the paragraph
  };
  struct Line {
    int paragraph = 0;
    int piece = 0;  // which of the paragraph's \line-separated pieces
  };
  struct ParagraphIndex {
    int start = 0;      // position of the first character
    int firstLine = 0;  // index of the first line
    int units = 0;
    int lineBreaks = 0;
  };
  Place PlaceOf(int position) const;
  Line LineAt(int index) const;
  void FormatSelection(void (*change)(CharFormat&, const void*), const void* value);
  void ChangeRanges(const std::vector<TextRange>& ranges, const std::function<void(CharFormat&)>& change);
  void Reindex();

  Document document_;
  std::vector<ParagraphIndex> paragraphs_{ParagraphIndex{}};
  int textLength_ = 0;
  int totalLines_ = 1;
  int selStart_ = 0;
  int selLength_ = 0;
};

}  // namespace qv::platform
