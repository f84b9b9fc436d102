#pragma once

// The document model of the rich-text engine: what a topic view renders and what the RTF
// reader and writer translate. Plain data, no behaviour.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::platform {

// One colour of the text.
struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The green of search hits.
inline constexpr Rgb kGreen{0, 128, 0};

// The set of font styles a selection can take.
struct FontStyles {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  friend bool operator==(const FontStyles&, const FontStyles&) = default;
};

// Character format of a run. The font is a place in the document's font table, so that a
// run costs the same whatever the name, and formats compare in constant time.
struct CharFormat {
  int font = 0;                   // index into Document::fonts; 0 is the empty name (no font named)
  int size = 24;                  // half-points (24 = 12 pt), 1 to 3276
  FontStyles styles;              // bold, italic, underline, strike-out
  std::optional<Rgb> color;       // nothing = automatic (the window's text colour)
  std::optional<Rgb> background;  // nothing = none (the page shows through)
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

enum class Alignment { kLeft, kCenter, kRight, kJustify };

// Paragraph format; lengths in twips (1/1440 inch).
struct ParagraphFormat {
  Alignment alignment = Alignment::kLeft;
  int leftIndent = 0;       // -31680 to 31680
  int rightIndent = 0;      // -31680 to 31680
  int firstLineIndent = 0;  // relative to leftIndent, -31680 to 31680
  int spaceBefore = 0;      // 0 to 31680
  int spaceAfter = 0;       // 0 to 31680
  friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

// Characters in one format. Text is UTF-16 code units, as RTF's \uN gives them (a character
// beyond the BMP is a surrogate pair, two positions). u'\t' is a tab, u'\v' a line break
// inside the paragraph (\line); no other code unit below 0x20 occurs. Never empty.
struct Run {
  std::u16string text;
  CharFormat format;
  friend bool operator==(const Run&, const Run&) = default;
};

// A paragraph; its end is the break before the next paragraph (the last one has none).
// Adjacent runs always differ in format.
struct Paragraph {
  ParagraphFormat format;
  std::vector<Run> runs;
  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

// Font names are cut to this many UTF-16 code units, the usual limit of a face name.
inline constexpr std::size_t kMaxFontNameUnits = 31;

// A whole document: never fewer than one paragraph (an empty document is one empty paragraph).
struct Document {
  std::vector<Paragraph> paragraphs{Paragraph{}};
  // Font names (UTF-8), each once; the first is the empty name.
  std::vector<std::string> fonts{std::string()};

  // The name of a run's font; empty for an index outside the table.
  const std::string& FontName(const CharFormat& format) const;
  // Equal text, formats and font names; where a name stands in the table does not matter.
  friend bool operator==(const Document&, const Document&);
};

// The RTF reader: never fails, never throws; input that does not start with "{\rtf" is read
// as plain Windows-1252 text (see DocumentFromPlainText).
Document ReadRtf(std::string_view rtf);

// Plain Windows-1252 text: CR LF, CR or LF end a paragraph, tabs stay, other control bytes go.
Document DocumentFromPlainText(std::string_view text1252);

// One character of RTF text, for every writer of RTF, in 7-bit ASCII: printable ASCII as it
// is ("\", "{" and "}" after a backslash); "[" as "\'5b", so that data text never holds a
// topic marker that was text; the tab as "\tab " and the vertical tab, the document's line
// break, as "\line "; any other control character, DEL and every other byte of the code page
// as "\'hh"; any other character as "\uN?", N the signed 16-bit number RTF expects (a
// character beyond the Basic Multilingual Plane as its two surrogates) and "?" what a reader
// without Unicode shows. False for that last form: a character the code page lacks.
bool AppendRtfChar(std::string& out, char32_t codePoint);
// Its two escapes, for a caller that has already chosen.
void AppendRtfByte(std::string& out, unsigned char byte);
void AppendRtfUnicode(std::string& out, char32_t codePoint);

// The RTF writer (\ansicpg1252, font and colour tables); ReadRtf gives the same document back.
std::string WriteRtf(const Document& document);

}  // namespace qv::platform
