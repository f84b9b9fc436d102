#include "law_markdown.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "ansi.h"
#include "lines.h"
#include "topic_key.h"
#include "unicode.h"

namespace qv::datasets {

namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// The longest title made from the start of a text that stands under a heading.
constexpr std::size_t kIntroTitleChars = 80;
constexpr std::string_view kNoTitle = "(sem título)";

// Bytes of the blank (ASCII or Unicode space) at `at`, 0 when there is none there.
std::size_t BlankAt(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned c = byte(at);
  if (c == ' ' || c == '\t' || c == '\v' || c == '\f') return 1;
  if (c == 0xC2 && byte(at + 1) == 0xA0) return 2;  // no-break space
  if (c == 0xE2) {
    const unsigned b1 = byte(at + 1);
    const unsigned b2 = byte(at + 2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xAF)) return 3;  // U+2000-U+200A, U+202F
    if (b1 == 0x81 && b2 == 0x9F) return 3;                                  // U+205F
  }
  if (c == 0xE3 && byte(at + 1) == 0x80 && byte(at + 2) == 0x80) return 3;  // U+3000
  return 0;
}

// The text without its leading and trailing blanks.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty()) {
    const std::size_t n = BlankAt(s, 0);
    if (n == 0) break;
    s.remove_prefix(n);
  }
  // Blanks at the end: ASCII ones, and the Unicode ones, whose last byte is 0x80-0xAF.
  for (;;) {
    if (!s.empty() && BlankAt(s, s.size() - 1) == 1) {
      s.remove_suffix(1);
    } else if (s.size() >= 2 && BlankAt(s, s.size() - 2) == 2) {
      s.remove_suffix(2);
    } else if (s.size() >= 3 && BlankAt(s, s.size() - 3) == 3) {
      s.remove_suffix(3);
    } else {
      break;
    }
  }
  return s;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// ---- Inline markup: **bold**, *italic*, _italic_ and backslash escapes; the rest is text.

enum class Kind : std::uint8_t { kText, kStrong, kStar, kUnder };

// Offsets fit 32 bits: a source is at most 64 MB. Small tokens keep a paragraph of a million
// delimiters cheap.
constexpr std::uint32_t kNoPair = static_cast<std::uint32_t>(-1);

struct Token {
  std::uint32_t begin = 0;  // the token's bytes in the paragraph
  std::uint32_t end = 0;
  std::uint32_t pair = kNoPair;  // the matching delimiter; a delimiter without one is text
  Kind kind = Kind::kText;
  bool canOpen = false;
  bool canClose = false;
};

bool IsSpaceByte(int c) { return c == ' ' || c == '\t'; }
bool IsWordByte(int c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0x80;
}
bool IsAsciiPunct(int c) {
  return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

class Inline {
 public:
  explicit Inline(std::string_view text) : text_(text) {
    Tokenize();
    Pair();
  }

  // The paragraph starts with a bold label "**…**".
  bool StartsWithLabel() const {
    return !tokens_.empty() && tokens_[0].kind == Kind::kStrong && tokens_[0].pair != kNoPair;
  }
  std::string Label() const { return Plain(1, tokens_[0].pair); }
  std::string AfterLabel() const { return Plain(tokens_[0].pair + 1, tokens_.size()); }
  std::string Plain() const { return Plain(0, tokens_.size()); }

  std::vector<LawRun> Runs() const {
    std::vector<LawRun> runs;
    bool strong = false;
    bool star = false;
    bool under = false;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const Token& token = tokens_[i];
      if (token.kind != Kind::kText && token.pair != kNoPair) {
        const bool opens = token.pair > i;
        if (token.kind == Kind::kStrong) strong = opens;
        if (token.kind == Kind::kStar) star = opens;
        if (token.kind == Kind::kUnder) under = opens;
        continue;
      }
      if (token.end == token.begin) continue;
      const bool italic = star || under;
      if (runs.empty() || runs.back().bold != strong || runs.back().italic != italic) {
        runs.push_back(LawRun{{}, strong, italic});
      }
      runs.back().text.append(clean_, token.begin, token.end - token.begin);
    }
    return runs;
  }

 private:
  void Push(Kind kind, std::size_t begin, std::size_t end, bool canOpen = false, bool canClose = false) {
    tokens_.push_back(
        Token{static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end), kNoPair, kind, canOpen, canClose});
  }

  // Tokens point into `clean_`, the text with its escapes resolved, so that text runs on in
  // one token across escapes and across delimiters that can neither open nor close.
  void Tokenize() {
    const std::size_t n = text_.size();
    clean_.reserve(n);
    // Each delimiter makes at most one token and ends at most one stretch of text.
    std::size_t marks = 0;
    for (const char c : text_) marks += (c == '*' || c == '_') ? 1 : 0;
    tokens_.reserve(2 * marks + 1);
    const auto at = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(text_[i]) : -1; };
    std::size_t textStart = 0;
    const auto flush = [&] {
      if (clean_.size() > textStart) Push(Kind::kText, textStart, clean_.size());
    };
    std::size_t i = 0;
    while (i < n) {
      const char c = text_[i];
      if (c == '\\' && IsAsciiPunct(at(i + 1))) {
        clean_ += text_[i + 1];
        i += 2;
        continue;
      }
      if (c != '*' && c != '_') {
        clean_ += c;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < n && text_[j] == c) ++j;
      const int prev = i > 0 ? at(i - 1) : -1;
      const int next = at(j);
      bool canOpen = next >= 0 && !IsSpaceByte(next);
      bool canClose = prev >= 0 && !IsSpaceByte(prev);
      if (c == '_') {
        // Inside a word (snake_case) an underscore is text, and so is a run of them.
        canOpen = canOpen && j - i == 1 && !(prev >= 0 && IsWordByte(prev));
        canClose = canClose && j - i == 1 && !(next >= 0 && IsWordByte(next));
      }
      if (canOpen || canClose) {
        flush();
        for (std::size_t k = i; k < j;) {
          const std::size_t length = (c == '*' && k + 2 <= j) ? 2 : 1;
          const Kind kind = c == '_' ? Kind::kUnder : length == 2 ? Kind::kStrong : Kind::kStar;
          Push(kind, clean_.size(), clean_.size() + length, canOpen, canClose);
          clean_.append(length, c);
          k += length;
        }
        textStart = clean_.size();
      } else {
        clean_.append(j - i, c);
      }
      i = j;
    }
    flush();
  }

  // Each kind pairs on its own, opener then closer; crossing pairs are fine, as the formats
  // are switched on and off rather than nested.
  void Pair() {
    std::size_t open[4] = {kNone, kNone, kNone, kNone};
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      Token& token = tokens_[i];
      if (token.kind == Kind::kText) continue;
      std::size_t& opener = open[static_cast<int>(token.kind)];
      if (opener == kNone) {
        if (token.canOpen) opener = i;
      } else if (token.canClose) {
        token.pair = static_cast<std::uint32_t>(opener);
        tokens_[opener].pair = static_cast<std::uint32_t>(i);
        opener = kNone;
      }
    }
  }

  std::string Plain(std::size_t from, std::size_t to) const {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
      const Token& token = tokens_[i];
      if (token.kind != Kind::kText && token.pair != kNoPair) continue;
      out.append(clean_, token.begin, token.end - token.begin);
    }
    return out;
  }

  std::string_view text_;
  std::string clean_;
  std::vector<Token> tokens_;
};

// ---- Titles

std::string Title(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  return trimmed.empty() ? std::string(kNoTitle) : std::string(trimmed);
}

// "Art. 5º-A." and "Preâmbulo:" are listed as "Art. 5º-A" and "Preâmbulo".
std::string LabelTitle(std::string_view label) {
  std::string_view trimmed = TrimBlanks(label);
  if (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ':')) trimmed.remove_suffix(1);
  return Title(trimmed);
}

// The start of a text that has no label of its own, cut at a word.
std::string IntroTitle(std::string_view text) {
  const std::string_view trimmed = TrimBlanks(text);
  std::size_t chars = 0;
  std::size_t cut = kNone;
  std::size_t lastBlank = kNone;
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    if (IsContinuation(static_cast<unsigned char>(trimmed[i]))) continue;
    if (chars == kIntroTitleChars) {
      cut = i;
      break;
    }
    if (BlankAt(trimmed, i) != 0) lastBlank = i;
    ++chars;
  }
  if (cut == kNone) return Title(trimmed);
  if (lastBlank != kNone && lastBlank > 0) cut = lastBlank;
  return Title(trimmed.substr(0, cut)) + "\xE2\x80\xA6";  // …
}

// ---- Blocks

struct Heading {
  int level = 0;  // 1 to 6
  std::string_view text;
};

// "## Título" and "## Título ##", after at most three spaces; seven or more "#", or no blank
// after them, make no heading.
bool ParseHeading(std::string_view line, Heading& heading) {
  std::size_t i = 0;
  while (i < line.size() && i < 3 && line[i] == ' ') ++i;
  std::size_t hashes = 0;
  while (i + hashes < line.size() && line[i + hashes] == '#') ++hashes;
  if (hashes == 0 || hashes > 6) return false;
  i += hashes;
  if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
  std::string_view text = TrimBlanks(line.substr(i));
  std::size_t closing = text.size();
  while (closing > 0 && text[closing - 1] == '#') --closing;
  if (closing == 0) {
    text = {};
  } else if (closing < text.size() && (text[closing - 1] == ' ' || text[closing - 1] == '\t')) {
    text = TrimBlanks(text.substr(0, closing));
  }
  heading.level = static_cast<int>(hashes);
  heading.text = text;
  return true;
}

class TreeBuilder {
 public:
  void NameHeading(std::string_view text) {
    code_.name = Inline(text).Plain();
    code_.name = std::string(TrimBlanks(code_.name));
    named_ = true;
    current_ = kNone;
    stack_.resize(1);
  }

  bool Named() const { return named_; }

  void StructureHeading(int level, std::string_view text, int line) {
    current_ = kNone;
    while (stack_.back().level >= level) stack_.pop_back();
    const std::size_t topic = AddTopic(Title(Inline(text).Plain()), line);
    stack_.push_back(Open{level, topic, 0});
  }

  void Paragraph(std::string_view text, int indent, int line) {
    const Inline parsed(text);
    LawParagraph paragraph{indent, parsed.Runs(), line};
    if (parsed.StartsWithLabel()) {
      const std::string label = parsed.Label();
      const std::string_view trimmed = TrimBlanks(label);
      if (trimmed.starts_with("Art.") || TrimBlanks(parsed.AfterLabel()).empty()) {
        current_ = AddTopic(LabelTitle(label), line);
      }
    }
    // Text under a heading before its first topic is shown as a topic of its own.
    if (current_ == kNone) current_ = AddTopic(IntroTitle(parsed.Plain()), line);
    code_.topics[current_].paragraphs.push_back(std::move(paragraph));
  }

  LawCode Finish() {
    // A heading with nothing under it shows its title.
    for (LawTopic& topic : code_.topics) {
      if (!topic.hasChildren && topic.paragraphs.empty()) {
        topic.paragraphs.push_back(LawParagraph{0, {LawRun{topic.title, true, false}}, topic.line});
      }
    }
    return std::move(code_);
  }

 private:
  struct Open {
    int level = 0;  // 0 for the root
    std::size_t topic = kNone;
    long long children = 0;
  };

  std::size_t AddTopic(std::string title, int line) {
    Open& parent = stack_.back();
    const long long number = ++parent.children;
    LawTopic topic;
    if (parent.topic != kNone) code_.topics[parent.topic].hasChildren = true;
    topic.key =
        IndexFile::ChildKey(parent.topic == kNone ? std::string_view() : code_.topics[parent.topic].key, number);
    topic.title = std::move(title);
    topic.line = line;
    code_.topics.push_back(std::move(topic));
    return code_.topics.size() - 1;
  }

  LawCode code_;
  std::vector<Open> stack_{Open{}};
  std::size_t current_ = kNone;  // the topic that takes the next paragraph
  bool named_ = false;
};

std::string Hex(unsigned char byte) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "0x%02X", byte);
  return buffer;
}

}  // namespace

LawParseResult ParseLawMarkdown(std::string_view source) {
  LawParseResult result;
  if (source.starts_with("\xEF\xBB\xBF")) source.remove_prefix(3);

  const std::size_t invalid = platform::FirstInvalidUtf8(source);
  const std::size_t zero = source.find('\0');
  if (invalid != kNone || zero != std::string_view::npos) {
    const std::size_t at = std::min(invalid, zero);
    int line = 0;
    std::size_t lineStart = 0;
    std::string_view text;
    for (platform::LineCursor cursor(source); cursor.Next(text);) {
      const auto start = static_cast<std::size_t>(text.data() - source.data());
      if (start > at) break;
      ++line;
      lineStart = start;
    }
    std::size_t column = 1;
    for (std::size_t i = lineStart; i < at; ++i)
      column += IsContinuation(static_cast<unsigned char>(source[i])) ? 0 : 1;
    result.errorLine = line;
    result.error = at == zero ? "caractere nulo na coluna " + std::to_string(column)
                              : "texto que não é UTF-8 válido na coluna " + std::to_string(column) + " (byte " +
                                    Hex(static_cast<unsigned char>(source[at])) + ")";
    return result;
  }

  // Decomposed letters would miss the code page, and with it the word search.
  const std::string composed = platform::ComposeNfc(source);
  TreeBuilder builder;
  const std::vector<std::string_view> lines = platform::SplitLines(composed);
  std::string paragraph;
  int paragraphLine = 0;
  int indent = 0;
  const auto endParagraph = [&] {
    if (paragraphLine != 0) builder.Paragraph(paragraph, indent, paragraphLine);
    paragraph.clear();
    paragraphLine = 0;
  };
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    const int lineNumber = static_cast<int>(n + 1);
    const std::string_view content = TrimBlanks(line);
    Heading heading;
    if (content.empty()) {
      endParagraph();
    } else if (ParseHeading(line, heading)) {
      endParagraph();
      if (heading.level == 1 && !builder.Named()) {
        builder.NameHeading(heading.text);
      } else {
        builder.StructureHeading(heading.level, heading.text, lineNumber);
      }
    } else if (paragraphLine == 0) {
      paragraphLine = lineNumber;
      indent = 0;
      for (std::size_t i = 0, blank; (blank = BlankAt(line, i)) != 0; i += blank) ++indent;
      paragraph.assign(content);
    } else {
      // A soft line break is a space.
      paragraph += ' ';
      paragraph.append(content);
    }
  }
  endParagraph();

  result.code = builder.Finish();
  if (result.code.topics.empty()) {
    result.error = "o texto não tem nenhum tópico (nem título \"##\", nem parágrafo)";
  }
  return result;
}

std::string PlainText(const LawParagraph& paragraph) {
  std::string text;
  for (const LawRun& run : paragraph.runs) text += run.text;
  return text;
}

}  // namespace qv::datasets
