// The RTF writer: every run carries its whole character format after \plain and every
// paragraph its whole paragraph format after \pard, so that the reader rebuilds the model
// exactly and other programs need no state of ours to make sense of it.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ansi.h"
#include "document.h"
#include "utf16.h"

namespace qv::platform {
namespace {

// Turns one Document into a complete RTF string. Construct it, call Write once, then discard it.
class Writer {
 public:
  explicit Writer(const Document& document) : document_(document) {}

  // Call this only once per Writer, because CollectTables appends to fonts_ and colors_ and out_
  // is moved out at the end. The reserve is only an estimate: 48 bytes per paragraph and 40 per
  // run beyond its text, plus an eighth; longer output still grows the string.
  std::string Write() {
    CollectTables();
    std::size_t size = 256;
    for (const Paragraph& paragraph : document_.paragraphs) {
      size += 48;
      for (const Run& run : paragraph.runs) size += run.text.size() + 40;
    }
    out_.reserve(size + size / 8);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      out_ += "{\\f";
      Number(static_cast<long long>(i));
      out_ += "\\fnil\\fcharset0 ";
      const std::u16string name = Utf16FromUtf8(*fonts_[i]);
      Text(name);
      out_ += ";}";
    }
    // The empty entry before the first colour takes number 0, so the numbers CollectTables hands
    // out start at 1.
    out_ += "}{\\colortbl;";
    for (const Rgb& color : colors_) {
      out_ += "\\red";
      Number(color.red);
      out_ += "\\green";
      Number(color.green);
      out_ += "\\blue";
      Number(color.blue);
      out_ += ';';
    }
    out_ += "}\n";
    const std::size_t count = document_.paragraphs.size();
    for (std::size_t p = 0; p < count; ++p) {
      ParagraphPart(document_.paragraphs[p]);
      // \par is written only between paragraphs, so n paragraphs give n-1 breaks and no empty
      // paragraph at the end.
      if (p + 1 < count) out_ += "\\par\n";
    }
    out_ += "}\n";
    return std::move(out_);
  }

 private:
  // Packs a colour into 24 bits for the map; for example, red 255, green 128, blue 0 gives
  // 0xFF8000.
  static std::uint32_t Key(const Rgb& color) {
    return static_cast<std::uint32_t>(color.red) << 16 | static_cast<std::uint32_t>(color.green) << 8 | color.blue;
  }

  // The fonts and colours the runs use, numbered in the order of first use: each run asks a
  // table by index or a hash map, never a list.
  void CollectTables() {
    fontNumbers_.assign(document_.fonts.size() + 1, -1);  // the last: indices outside the table
    std::unordered_map<std::string_view, int> byName;
    for (const Paragraph& paragraph : document_.paragraphs) {
      for (const Run& run : paragraph.runs) {
        int& number = fontNumbers_[FontSlot(run.format)];
        if (number < 0) {
          const std::string& name = document_.FontName(run.format);
          // Two model fonts with the same name share one number. The second finds its name already
          // in byName and takes that number without adding a table entry.
          const auto [it, added] = byName.try_emplace(name, static_cast<int>(fonts_.size()));
          if (added) fonts_.push_back(&name);
          number = it->second;
        }
        for (const std::optional<Rgb>& color : {run.format.color, run.format.background}) {
          // A colour used both as text and background, or by many runs, gets one number. Numbers
          // start at 1 to match the table's empty entry zero.
          if (color && colorNumbers_.try_emplace(Key(*color), static_cast<int>(colors_.size()) + 1).second) {
            colors_.push_back(*color);
          }
        }
      }
    }
  }

  std::size_t FontSlot(const CharFormat& format) const {
    const auto font = static_cast<std::size_t>(format.font);
    // Negative and too-large font indices all land in the extra last slot, so they share one font
    // number.
    return format.font >= 0 && font < document_.fonts.size() ? font : document_.fonts.size();
  }

  void ParagraphPart(const Paragraph& paragraph) {
    const ParagraphFormat& format = paragraph.format;
    // \pard resets every paragraph property, which is why Measure can leave out zero values.
    out_ += "\\pard";
    switch (format.alignment) {
      case Alignment::kLeft:
        out_ += "\\ql";
        break;
      case Alignment::kCenter:
        out_ += "\\qc";
        break;
      case Alignment::kRight:
        out_ += "\\qr";
        break;
      case Alignment::kJustify:
        out_ += "\\qj";
        break;
    }
    Measure("\\li", format.leftIndent);
    Measure("\\ri", format.rightIndent);
    Measure("\\fi", format.firstLineIndent);
    Measure("\\sb", format.spaceBefore);
    Measure("\\sa", format.spaceAfter);
    for (const Run& run : paragraph.runs) {
      const CharFormat& chars = run.format;
      // \plain resets the character format before each run, so each run states its full format and
      // nothing carries over from the previous one.
      out_ += "\\plain\\f";
      Number(fontNumbers_[FontSlot(chars)]);
      out_ += "\\fs";
      Number(chars.size);
      if (chars.styles.bold) out_ += "\\b";
      if (chars.styles.italic) out_ += "\\i";
      if (chars.styles.underline) out_ += "\\ul";
      if (chars.styles.strikeOut) out_ += "\\strike";
      if (chars.color) {
        out_ += "\\cf";
        // at() cannot miss here, because CollectTables entered the colour and background of every
        // run.
        Number(colorNumbers_.at(Key(*chars.color)));
      }
      if (chars.background) {
        out_ += "\\highlight";
        Number(colorNumbers_.at(Key(*chars.background)));
      }
      // The space ends the last control word, so a run whose text begins with a digit is not read
      // as part of it; for example, \fs24 followed by "5" would otherwise read as \fs245.
      out_ += ' ';
      Text(run.text);
    }
  }

  void Measure(std::string_view word, int value) {
    // Zero is the value \pard already set, so it is not written.
    if (value == 0) return;
    out_ += word;
    Number(value);
  }

  void Number(long long value) {
    // 24 bytes hold any long long in decimal with its sign, which needs at most 20 characters.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out_.append(buffer, result.ptr);
  }

  // A surrogate comes one unit at a time: as "\uN?" like the pair it belongs to.
  void Text(std::u16string_view text) {
    for (const char16_t unit : text) AppendRtfChar(out_, unit);
  }

  const Document& document_;
  std::vector<const std::string*> fonts_;  // the font table written, in number order
  std::vector<int> fontNumbers_;           // place in the document's table -> number written
  std::vector<Rgb> colors_;
  std::unordered_map<std::uint32_t, int> colorNumbers_;
  std::string out_;
};

}  // namespace

bool AppendRtfChar(std::string& out, char32_t codePoint) {
  if (codePoint == '\\' || codePoint == '{' || codePoint == '}') {
    out += '\\';
    out += static_cast<char>(codePoint);
  } else if (codePoint == '\t') {
    out += "\\tab ";
  } else if (codePoint == '\v') {
    out += "\\line ";
  } else if (codePoint >= 0x20 && codePoint < 0x7F && codePoint != '[') {
    out += static_cast<char>(codePoint);
  } else if (const std::optional<unsigned char> byte = CodePointTo1252(codePoint)) {
    AppendRtfByte(out, *byte);
  } else {
    AppendRtfUnicode(out, codePoint);
    return false;
  }
  return true;
}

// For example, byte 0xE9 is written as \'e9.
void AppendRtfByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\'";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

void AppendRtfUnicode(std::string& out, char32_t codePoint) {
  if (codePoint > 0xFFFF && codePoint <= 0x10FFFF) {
    AppendRtfUnicode(out, 0xD800 + ((codePoint - 0x10000) >> 10));
    AppendRtfUnicode(out, 0xDC00 + ((codePoint - 0x10000) & 0x3FF));
    return;
  }
  const int value = codePoint > 0x7FFF ? static_cast<int>(codePoint) - 0x10000 : static_cast<int>(codePoint);
  char buffer[16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out += "\\u";
  out.append(buffer, result.ptr);
  out += '?';
}

std::string WriteRtf(const Document& document) { return Writer(document).Write(); }

}  // namespace qv::platform
