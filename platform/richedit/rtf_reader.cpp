// The RTF reader. One pass over the bytes with an explicit stack of group states, so that
// nesting depth costs memory, never call depth; anything it does not understand is skipped.

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ansi.h"
#include "document.h"
#include "lines.h"
#include "utf16.h"

namespace qv::platform {
namespace {

// Where the current group's text and words go: kBody builds paragraphs, the two table kinds
// collect fonts and colours, and kSkip discards everything except braces and \bin.
enum class Dest : std::uint8_t { kBody, kFontTable, kColorTable, kSkip };

// What a known control word does; several RTF names share one value, such as every underline kind
// as kUnderline and \row, \page and \sect as kPar.
enum class Word : std::uint8_t {
  kPar,
  kLine,
  kTab,
  kCell,
  kChar,
  kBold,
  kItalic,
  kUnderline,
  kUnderlineNone,
  kStrike,
  kFont,
  kFontSize,
  kColor,
  kHighlight,
  kLeft,
  kCenter,
  kRight,
  kJustify,
  kLeftIndent,
  kRightIndent,
  kFirstIndent,
  kSpaceBefore,
  kSpaceAfter,
  kPlain,
  kPard,
  kUnicode,
  kUnicodeSkip,
  kBin,
  kDefaultFont,
  kFontTable,
  kColorTable,
  kRed,
  kGreen,
  kBlue,
  kSkipDestination,
};

// character is the unit a kChar entry appends and is 0 for every other entry.
struct WordEntry {
  std::string_view name;
  Word word;
  char16_t character = 0;
};

// Sorted by name for binary search.
constexpr WordEntry kWords[] = {
    {"aftncn", Word::kSkipDestination},
    {"aftnsep", Word::kSkipDestination},
    {"aftnsepc", Word::kSkipDestination},
    {"annotation", Word::kSkipDestination},
    {"atnauthor", Word::kSkipDestination},
    {"atnid", Word::kSkipDestination},
    {"b", Word::kBold},
    {"bin", Word::kBin},
    {"blue", Word::kBlue},
    {"bullet", Word::kChar, 0x2022},
    {"cell", Word::kCell},
    {"cf", Word::kColor},
    {"colortbl", Word::kColorTable},
    {"datastore", Word::kSkipDestination},
    {"deff", Word::kDefaultFont},
    {"do", Word::kSkipDestination},
    {"emdash", Word::kChar, 0x2014},
    {"emspace", Word::kChar, 0x2003},
    {"endash", Word::kChar, 0x2013},
    {"enspace", Word::kChar, 0x2002},
    {"f", Word::kFont},
    {"fi", Word::kFirstIndent},
    {"fldinst", Word::kSkipDestination},
    {"fonttbl", Word::kFontTable},
    {"footer", Word::kSkipDestination},
    {"footerf", Word::kSkipDestination},
    {"footerl", Word::kSkipDestination},
    {"footerr", Word::kSkipDestination},
    {"footnote", Word::kSkipDestination},
    {"fs", Word::kFontSize},
    {"ftncn", Word::kSkipDestination},
    {"ftnsep", Word::kSkipDestination},
    {"ftnsepc", Word::kSkipDestination},
    {"green", Word::kGreen},
    {"header", Word::kSkipDestination},
    {"headerf", Word::kSkipDestination},
    {"headerl", Word::kSkipDestination},
    {"headerr", Word::kSkipDestination},
    {"highlight", Word::kHighlight},
    {"i", Word::kItalic},
    {"info", Word::kSkipDestination},
    {"latentstyles", Word::kSkipDestination},
    {"ldblquote", Word::kChar, 0x201C},
    {"li", Word::kLeftIndent},
    {"line", Word::kLine},
    {"listoverridetable", Word::kSkipDestination},
    {"listtable", Word::kSkipDestination},
    {"lquote", Word::kChar, 0x2018},
    {"nestcell", Word::kCell},
    {"nestrow", Word::kPar},
    {"nonshppict", Word::kSkipDestination},
    {"object", Word::kSkipDestination},
    {"page", Word::kPar},
    {"par", Word::kPar},
    {"pard", Word::kPard},
    {"pict", Word::kSkipDestination},
    {"plain", Word::kPlain},
    {"pn", Word::kSkipDestination},
    {"qc", Word::kCenter},
    {"qj", Word::kJustify},
    {"ql", Word::kLeft},
    {"qmspace", Word::kChar, 0x2005},
    {"qr", Word::kRight},
    {"rdblquote", Word::kChar, 0x201D},
    {"red", Word::kRed},
    {"revtbl", Word::kSkipDestination},
    {"ri", Word::kRightIndent},
    {"row", Word::kPar},
    {"rquote", Word::kChar, 0x2019},
    {"rsidtbl", Word::kSkipDestination},
    {"sa", Word::kSpaceAfter},
    {"sb", Word::kSpaceBefore},
    {"sect", Word::kPar},
    {"shp", Word::kSkipDestination},
    {"strike", Word::kStrike},
    {"striked", Word::kStrike},
    {"stylesheet", Word::kSkipDestination},
    {"tab", Word::kTab},
    {"tc", Word::kSkipDestination},
    {"template", Word::kSkipDestination},
    {"txe", Word::kSkipDestination},
    {"u", Word::kUnicode},
    {"uc", Word::kUnicodeSkip},
    {"ul", Word::kUnderline},
    {"uld", Word::kUnderline},
    {"uldash", Word::kUnderline},
    {"uldashd", Word::kUnderline},
    {"uldashdd", Word::kUnderline},
    {"uldb", Word::kUnderline},
    {"ulhwave", Word::kUnderline},
    {"ulldash", Word::kUnderline},
    {"ulnone", Word::kUnderlineNone},
    {"ulth", Word::kUnderline},
    {"ulthd", Word::kUnderline},
    {"ulthdash", Word::kUnderline},
    {"ulthdashd", Word::kUnderline},
    {"ulthdashdd", Word::kUnderline},
    {"ulthldash", Word::kUnderline},
    {"ululdbwave", Word::kUnderline},
    {"ulw", Word::kUnderline},
    {"ulwave", Word::kUnderline},
    {"xe", Word::kSkipDestination},
    {"xmlnstbl", Word::kSkipDestination},
    {"zwj", Word::kChar, 0x200D},
    {"zwnj", Word::kChar, 0x200C},
};

// FindWord's binary search relies on this order, which the assertion checks at compile time.
static_assert(std::is_sorted(std::begin(kWords), std::end(kWords),
                             [](const WordEntry& a, const WordEntry& b) { return a.name < b.name; }));

// Exact-name lookup; an unknown word gives nullptr and is ignored by the caller.
const WordEntry* FindWord(std::string_view name) {
  const auto* it = std::lower_bound(std::begin(kWords), std::end(kWords), name,
                                    [](const WordEntry& e, std::string_view n) { return e.name < n; });
  if (it == std::end(kWords) || it->name != name) return nullptr;
  return it;
}

// The character state of a group; font -1 stands for the document's default font.
struct CharState {
  int font = -1;
  // 24 is also the size that \fs with no positive value sets.
  int size = 24;
  FontStyles styles;
  // color and highlight are colour-table indexes; FlushRun gives no colour for 0 or for an index
  // outside the table.
  int color = 0;
  int highlight = 0;
  // AppendUnit compares states so that a new run starts only when the character state changes.
  friend bool operator==(const CharState&, const CharState&) = default;
};

struct GroupState {
  CharState chars;
  ParagraphFormat paragraph;
  int unicodeSkip = 1;
  Dest dest = Dest::kBody;
};

// Deeper groups than this share the state of the deepest one kept; only absurd input gets here.
constexpr std::size_t kMaxKeptDepth = 4096;
// Clamp bounds for paragraph measures and for \fs values before they enter the model.
constexpr int kMaxTwips = 31680;
constexpr int kMaxFontSize = 3276;

// Narrows a 64-bit parameter into [low, high] without overflow.
int Clamp(long long value, int low, int high) { return static_cast<int>(std::clamp<long long>(value, low, high)); }

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for a character that is not a hex digit, which makes ControlSymbol drop the escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Code units of the code page, built once: the table the reader decodes raw bytes and \'hh by.
const std::array<char16_t, 256>& CodePage() {
  // Filled on the first call through CodePointFrom1252 for each byte; later calls return the same
  // table.
  static const std::array<char16_t, 256> table = [] {
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) t[b] = static_cast<char16_t>(CodePointFrom1252(static_cast<unsigned char>(b)));
    return t;
  }();
  return table;
}

class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in), codePage_(CodePage()) {}

  Document Read() {
    // A fresh document starts with one paragraph and the empty font name at place 0, which names_
    // also maps to 0.
    document_.paragraphs.assign(1, Paragraph{});
    document_.fonts.assign(1, std::string());
    pos_ = 0;
    // The first byte is the document's opening brace.
    if (!in_.empty() && in_[0] == '{') {
      ++pos_;
    }
    while (pos_ < in_.size() && !done_) Step();
    // Text after the last paragraph end stays pending until here and goes into the last paragraph.
    FlushRun();
    return std::move(document_);
  }

 private:
  void Step() {
    const char c = in_[pos_];
    switch (c) {
      case '{':
        ++pos_;
        fallbackToSkip_ = 0;
        OpenGroup();
        return;
      case '}':
        ++pos_;
        fallbackToSkip_ = 0;
        CloseGroup();
        return;
      case '\\':
        ControlWordOrSymbol();
        return;
      case '\r':
      case '\n':
      // Raw line ends and NUL bytes carry no text in RTF and are passed over.
      case '\0':
        ++pos_;
        return;
      default:
        break;
    }
    if (state_.dest == Dest::kSkip) {
      ++pos_;
      return;
    }
    if (fallbackToSkip_ > 0) {
      --fallbackToSkip_;
      ++pos_;
      return;
    }
    if (state_.dest == Dest::kBody) {
      // A stretch of plain text in one go.
      std::size_t end = pos_;
      // The stretch stops at any byte Step handles itself, so it holds plain text only.
      while (end < in_.size()) {
        const char d = in_[end];
        if (d == '{' || d == '}' || d == '\\' || d == '\r' || d == '\n' || d == '\0') break;
        ++end;
      }
      for (; pos_ < end; ++pos_) {
        const auto byte = static_cast<unsigned char>(in_[pos_]);
        AppendText(byte == '\t' ? u'\t' : codePage_[byte]);
      }
      return;
    }
    ++pos_;
    // Table text goes one byte per step, because TableText acts on each ';'.
    TableText(codePage_[static_cast<unsigned char>(c)]);
  }

  void OpenGroup() {
    // Past the cap, only a count is kept, and the matching '}' lowers it without restoring state.
    if (stack_.size() >= kMaxKeptDepth) {
      ++unkeptDepth_;
      return;
    }
    stack_.push_back(state_);
  }

  void CloseGroup() {
    if (unkeptDepth_ > 0) {
      --unkeptDepth_;
      return;
    }
    if (stack_.empty()) {
      // The document's own closing brace: whatever follows is not part of it.
      done_ = true;
      return;
    }
    // A last font entry that lacks its ';' is committed when the table's group closes.
    if (state_.dest == Dest::kFontTable) CommitFont();
    state_ = stack_.back();
    stack_.pop_back();
  }

  void ControlWordOrSymbol() {
    ++pos_;  // the backslash
    if (pos_ >= in_.size()) return;
    const char c = in_[pos_];
    if (!IsLetter(c)) {
      ++pos_;
      ControlSymbol(c);
      return;
    }
    const std::size_t nameStart = pos_;
    while (pos_ < in_.size() && IsLetter(in_[pos_])) ++pos_;
    // Every letter is consumed, but only the first 32 are looked up.
    const std::string_view name = in_.substr(nameStart, std::min<std::size_t>(pos_ - nameStart, 32));
    bool hasParam = false;
    long long param = 0;
    bool negative = false;
    // A minus sign counts only when a digit follows it; otherwise the '-' is read next as text.
    if (pos_ + 1 < in_.size() && in_[pos_] == '-' && IsDigit(in_[pos_ + 1])) {
      negative = true;
      ++pos_;
    }
    while (pos_ < in_.size() && IsDigit(in_[pos_])) {
      hasParam = true;
      // Digits past 10^10 are read but no longer added, so long digit strings cannot overflow.
      // Example: \fs99999999999 gives a value clamped to INT_MAX, which kFontSize then caps at
      // kMaxFontSize.
      if (param < 10'000'000'000LL) param = param * 10 + (in_[pos_] - '0');
      ++pos_;
    }
    if (negative) param = -param;
    // One space after the word is its delimiter and is consumed with it.
    if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
    const int value = Clamp(param, INT_MIN, INT_MAX);

    const WordEntry* entry = FindWord(name);
    // \bin is handled before the skip checks, so its bytes are never read as braces or text, even
    // in a skipped group.
    if (entry != nullptr && entry->word == Word::kBin) {
      // Binary data is skipped by its count wherever it stands.
      const std::size_t count = value > 0 ? static_cast<std::size_t>(value) : 0;
      // A count running past the input stops at its end.
      pos_ += std::min(count, in_.size() - pos_);
      return;
    }
    if (state_.dest == Dest::kSkip) return;
    if (fallbackToSkip_ > 0) {
      --fallbackToSkip_;
      return;
    }
    if (entry == nullptr) return;
    switch (state_.dest) {
      case Dest::kBody:
        BodyWord(*entry, hasParam, value);
        return;
      case Dest::kFontTable:
        // \fN starts a new entry and commits the one before it.
        if (entry->word == Word::kFont) {
          CommitFont();
          fontNumber_ = value;
          fontName_.clear();
          fontPending_ = true;
        } else if (entry->word == Word::kUnicode) {
          TableText(UnicodeUnit(value));
          fallbackToSkip_ = state_.unicodeSkip;
        } else if (entry->word == Word::kUnicodeSkip) {
          state_.unicodeSkip = Clamp(value, 0, 255);
        } else if (entry->word == Word::kSkipDestination) {
          state_.dest = Dest::kSkip;
        }
        return;
      case Dest::kColorTable:
        // colorSet_ records that at least one component was given for the current entry.
        if (entry->word == Word::kRed) {
          color_.red = static_cast<std::uint8_t>(Clamp(value, 0, 255));
          colorSet_ = true;
        } else if (entry->word == Word::kGreen) {
          color_.green = static_cast<std::uint8_t>(Clamp(value, 0, 255));
          colorSet_ = true;
        } else if (entry->word == Word::kBlue) {
          color_.blue = static_cast<std::uint8_t>(Clamp(value, 0, 255));
          colorSet_ = true;
        }
        return;
      case Dest::kSkip:
        return;
    }
  }

  static char16_t UnicodeUnit(int value) {
    if (value < -32768 || value > 65535) return 0;  // dropped as a control character
    return static_cast<char16_t>(value < 0 ? value + 65536 : value);
  }

  void ControlSymbol(char c) {
    if (c == '\'') {
      int byte = -1;
      // Two hex digits must follow the quote.
      if (pos_ + 1 < in_.size()) {
        const int high = HexValue(in_[pos_]);
        const int low = HexValue(in_[pos_ + 1]);
        if (high >= 0 && low >= 0) byte = high * 16 + low;
      }
      // Only the backslash and quote are consumed, so the characters after them are read as text.
      if (byte < 0) return;  // a broken escape is dropped
      pos_ += 2;
      // The digits are consumed before the skip checks, so they never leak as text.
      if (state_.dest == Dest::kSkip) return;
      if (fallbackToSkip_ > 0) {
        --fallbackToSkip_;
        return;
      }
      Character(codePage_[static_cast<unsigned char>(byte)]);
      return;
    }
    if (state_.dest == Dest::kSkip) return;
    if (c == '*') {
      // An ignorable destination: none of them is shown.
      state_.dest = Dest::kSkip;
      return;
    }
    if (fallbackToSkip_ > 0) {
      --fallbackToSkip_;
      return;
    }
    switch (c) {
      case '\\':
      case '{':
      case '}':
        // Escaped braces and backslash are literal characters.
        Character(static_cast<char16_t>(c));
        return;
      case '~':
        Character(0x00A0);
        return;
      case '-':
        Character(0x00AD);
        return;
      case '_':
        Character(0x2011);
        return;
      case '\r':
      case '\n':
        // A backslash before a raw line end acts as \par in the body.
        if (state_.dest == Dest::kBody) EndParagraph();
        return;
      default:
        return;
    }
  }

  void Character(char16_t unit) {
    if (state_.dest == Dest::kBody) {
      AppendText(unit);
    } else {
      TableText(unit);
    }
  }

  void BodyWord(const WordEntry& entry, bool hasParam, int value) {
    // A word with no parameter, or a non-zero one, turns a style on: \b and \b1 set bold, \b0
    // clears it.
    const bool on = !hasParam || value != 0;
    CharState& chars = state_.chars;
    ParagraphFormat& para = state_.paragraph;
    switch (entry.word) {
      case Word::kPar:
        EndParagraph();
        return;
      case Word::kLine:
        // The \v goes through AppendUnit because AppendText drops units below 0x20.
        AppendUnit(u'\v');
        return;
      case Word::kTab:
      case Word::kCell:
        // \cell becomes a tab, so a table row reads as one tab-separated paragraph ended by \row.
        AppendText(u'\t');
        return;
      case Word::kChar:
        AppendText(entry.character);
        return;
      case Word::kBold:
        chars.styles.bold = on;
        return;
      case Word::kItalic:
        chars.styles.italic = on;
        return;
      case Word::kUnderline:
        chars.styles.underline = on;
        return;
      case Word::kUnderlineNone:
        chars.styles.underline = false;
        return;
      case Word::kStrike:
        chars.styles.strikeOut = on;
        return;
      case Word::kFont:
        // \f with no number falls back to the default font.
        chars.font = hasParam ? value : -1;
        return;
      case Word::kFontSize:
        // \fs0, or a negative size, resets to 24.
        chars.size = value > 0 ? std::min(value, kMaxFontSize) : 24;
        return;
      case Word::kColor:
        chars.color = value;
        return;
      case Word::kHighlight:
        chars.highlight = value;
        return;
      case Word::kPlain:
        // \plain also resets the font to -1, the default font.
        chars = CharState{};
        return;
      case Word::kUnicode:
        AppendText(UnicodeUnit(value));
        fallbackToSkip_ = state_.unicodeSkip;
        return;
      case Word::kUnicodeSkip:
        state_.unicodeSkip = Clamp(value, 0, 255);
        return;
      case Word::kDefaultFont:
        // FontIndex reads this when a run is flushed, not when the font is chosen.
        defaultFont_ = value;
        return;
      case Word::kFontTable:
        state_.dest = Dest::kFontTable;
        // No entry is pending until the table's first \f.
        fontPending_ = false;
        return;
      case Word::kColorTable:
        state_.dest = Dest::kColorTable;
        color_ = Rgb{};
        colorSet_ = false;
        return;
      case Word::kSkipDestination:
        state_.dest = Dest::kSkip;
        return;
      case Word::kPard:
        // Paragraph words break to the shared assignment below, while character words return
        // early.
        para = ParagraphFormat{};
        break;
      case Word::kLeft:
        para.alignment = Alignment::kLeft;
        break;
      case Word::kCenter:
        para.alignment = Alignment::kCenter;
        break;
      case Word::kRight:
        para.alignment = Alignment::kRight;
        break;
      case Word::kJustify:
        para.alignment = Alignment::kJustify;
        break;
      case Word::kLeftIndent:
        para.leftIndent = Clamp(value, -kMaxTwips, kMaxTwips);
        break;
      case Word::kRightIndent:
        para.rightIndent = Clamp(value, -kMaxTwips, kMaxTwips);
        break;
      case Word::kFirstIndent:
        para.firstLineIndent = Clamp(value, -kMaxTwips, kMaxTwips);
        break;
      case Word::kSpaceBefore:
        para.spaceBefore = Clamp(value, 0, kMaxTwips);
        break;
      case Word::kSpaceAfter:
        para.spaceAfter = Clamp(value, 0, kMaxTwips);
        break;
      default:
        return;
    }
    // A paragraph takes the format in effect at its last text or format word.
    document_.paragraphs.back().format = para;
  }

  // A character of the text; control characters but the tab are dropped.
  void AppendText(char16_t unit) {
    if (unit < 0x20 && unit != u'\t') return;
    AppendUnit(unit);
  }

  void AppendUnit(char16_t unit) {
    // Text written under the previous state is flushed as its own run first.
    if (!(pendingChars_ == state_.chars)) {
      FlushRun();
      pendingChars_ = state_.chars;
    }
    pending_.push_back(unit);
    // Each character updates its paragraph's format, so a paragraph takes the format in effect at
    // its latest character.
    document_.paragraphs.back().format = state_.paragraph;
  }

  void FlushRun() {
    if (pending_.empty()) return;
    CharFormat format;
    format.font = FontIndex(pendingChars_.font);
    format.size = pendingChars_.size;
    format.styles = pendingChars_.styles;
    // Index 0 means no colour, as does any index beyond the table read so far.
    if (pendingChars_.color > 0 && static_cast<std::size_t>(pendingChars_.color) < colors_.size()) {
      format.color = colors_[static_cast<std::size_t>(pendingChars_.color)];
    }
    if (pendingChars_.highlight > 0 && static_cast<std::size_t>(pendingChars_.highlight) < colors_.size()) {
      format.background = colors_[static_cast<std::size_t>(pendingChars_.highlight)];
    }
    std::vector<Run>& runs = document_.paragraphs.back().runs;
    // Two character states can produce one format, such as two colour indexes both outside the
    // table; such runs are joined here.
    if (!runs.empty() && runs.back().format == format) {
      runs.back().text += pending_;
    } else {
      runs.push_back(Run{pending_, std::move(format)});
    }
    pending_.clear();
  }

  // The place in the document's font table of the font the RTF numbers `font`.
  int FontIndex(int font) const {
    // An unknown number falls back to the default font's place, and with neither known to 0, the
    // empty name.
    auto it = fonts_.find(font);
    if (it == fonts_.end()) it = fonts_.find(defaultFont_);
    return it == fonts_.end() ? 0 : it->second;
  }

  void EndParagraph() {
    FlushRun();
    // The ending paragraph takes the current format, even when it has no text.
    document_.paragraphs.back().format = state_.paragraph;
    // Paragraph properties go on until \pard.
    document_.paragraphs.emplace_back().format = state_.paragraph;
  }

  // Text inside the font or the colour table.
  void TableText(char16_t unit) {
    if (state_.dest == Dest::kColorTable) {
      // Each ';' ends one colour entry; an entry with no components is automatic (nullopt), as
      // with the usual leading ";" at index 0.
      if (unit == u';') {
        colors_.push_back(colorSet_ ? std::optional<Rgb>(color_) : std::nullopt);
        color_ = Rgb{};
        colorSet_ = false;
      }
      return;
    }
    // Font names are collected only after a \f has opened an entry.
    if (state_.dest != Dest::kFontTable || !fontPending_) return;
    if (unit == u';') {
      CommitFont();
    } else if (unit >= 0x20 && fontName_.size() <= kMaxFontNameUnits) {
      fontName_.push_back(unit);  // one beyond the limit, to see whether a pair is cut
    }
  }

  void CommitFont() {
    if (!fontPending_) return;
    if (fontName_.size() > kMaxFontNameUnits) {
      // When the last kept unit is a high surrogate and the next one is its low half, both are
      // dropped so that no half pair remains.
      const bool pairCut = fontName_[kMaxFontNameUnits - 1] >= 0xD800 && fontName_[kMaxFontNameUnits - 1] < 0xDC00 &&
                           fontName_[kMaxFontNameUnits] >= 0xDC00 && fontName_[kMaxFontNameUnits] < 0xE000;
      fontName_.resize(pairCut ? kMaxFontNameUnits - 1 : kMaxFontNameUnits);
    }
    // A font number seen twice keeps its first name.
    if (!fonts_.contains(fontNumber_)) {
      std::vector<std::string>& table = document_.fonts;
      // One name under two numbers shares one table place.
      const auto [name, added] = names_.try_emplace(Utf8FromUtf16(fontName_), static_cast<int>(table.size()));
      if (added) table.push_back(name->first);
      fonts_.emplace(fontNumber_, name->second);
    }
    fontPending_ = false;
    fontName_.clear();
  }

  std::string_view in_;
  const std::array<char16_t, 256>& codePage_;
  std::size_t pos_ = 0;
  bool done_ = false;
  GroupState state_;
  std::vector<GroupState> stack_;
  // Groups opened past kMaxKeptDepth and not yet closed.
  std::size_t unkeptDepth_ = 0;
  int fallbackToSkip_ = 0;

  std::unordered_map<int, int> fonts_;                   // RTF font number -> place in the table
  std::unordered_map<std::string, int> names_{{"", 0}};  // font name -> place in the table
  // Used by FontIndex when a run's font number is not in fonts_.
  int defaultFont_ = 0;
  bool fontPending_ = false;
  int fontNumber_ = 0;
  std::u16string fontName_;

  // Colour-table entries in order, indexed by \cf and \highlight.
  std::vector<std::optional<Rgb>> colors_;
  Rgb color_;
  bool colorSet_ = false;

  Document document_;
  // pending_ is text not yet in a run, and pendingChars_ is the state it was written under.
  std::u16string pending_;
  CharState pendingChars_;
};

}  // namespace

Document ReadRtf(std::string_view rtf) {
  // Any input that does not begin with "{\rtf" loads as plain text.
  if (rtf.substr(0, 5) != "{\\rtf") return DocumentFromPlainText(rtf);
  return Reader(rtf).Read();
}

Document DocumentFromPlainText(std::string_view text1252) {
  const std::array<char16_t, 256>& codePage = CodePage();
  Document document;
  // One paragraph per line end at most: the table is made once, not grown by doubling.
  document.paragraphs.reserve(1 + static_cast<std::size_t>(std::count_if(text1252.begin(), text1252.end(), [](char c) {
                                return c == '\r' || c == '\n';
                              })));
  LineCursor cursor(text1252);
  std::string_view line;
  for (bool first = true; cursor.Next(line); first = false) {
    if (!first) document.paragraphs.emplace_back();
    std::u16string shown;
    for (const char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      // Control bytes other than the tab are dropped.
      if (byte >= 0x20 || byte == '\t') shown.push_back(codePage[byte]);
    }
    // An empty line gives a paragraph with no runs.
    if (!shown.empty()) document.paragraphs.back().runs.push_back(Run{std::move(shown), CharFormat{}});
  }
  // Text ending with a line end gets a last empty paragraph, which LinesCount then leaves out.
  if (cursor.EndsWithLineEnd()) document.paragraphs.emplace_back();
  return document;
}

}  // namespace qv::platform
