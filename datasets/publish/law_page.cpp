#include "law_page.h"

// libxml2's HTML parser reads tag soup as forgivingly as a browser and is kept up in Debian.
#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <cstring>
#include <mutex>

#include "ansi.h"
#include "files.h"
#include "unicode.h"

namespace qv::datasets {

namespace {

// Where a <meta> charset counts: the top of the page, as in browsers.
constexpr std::size_t kCharsetWindow = 4096;

// Elements open at once. libxml2 looks down its stack of open elements at every end tag, so
// a crafted page of unclosed elements would cost the square of its size; the site's pages
// nest some 15 deep.
constexpr std::size_t kMaxDepth = 100;

// Words inside one tag. libxml2 compares each attribute with all before it, so a crafted tag
// of many attributes would cost the square of its size; real tags hold a handful.
constexpr std::size_t kMaxTagWords = 200;

enum class Charset { kUnknown, kUtf8, kWindows1252 };

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

Charset CharsetNamed(std::string_view name) {
  for (const char* utf8 : {"utf-8", "utf8", "unicode-1-1-utf-8", "utf-16", "utf-16le", "utf-16be"}) {
    // A page read as bytes cannot be UTF-16 by a declaration: browsers take it for UTF-8.
    if (name == utf8) return Charset::kUtf8;
  }
  for (const char* latin : {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
                            "l1", "us-ascii", "ascii", "ansi_x3.4-1968"}) {
    if (name == latin) return Charset::kWindows1252;
  }
  return Charset::kUnknown;
}

bool IsSpaceAscii(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The charset the first <meta> that names one declares, in `<meta charset=...>` or in
// `<meta http-equiv="Content-Type" content="text/html; charset=...">`.
Charset DeclaredCharset(std::string_view top) {
  const std::string page = LowerAscii(top);
  for (std::size_t at = page.find("<meta"); at != std::string::npos; at = page.find("<meta", at + 5)) {
    const std::size_t end = page.find('>', at);
    const std::string_view tag = std::string_view(page).substr(at, end == std::string::npos ? end : end - at);
    for (std::size_t c = tag.find("charset"); c != std::string_view::npos; c = tag.find("charset", c + 7)) {
      std::size_t i = c + 7;
      while (i < tag.size() && IsSpaceAscii(tag[i])) ++i;
      if (i >= tag.size() || tag[i] != '=') continue;
      ++i;
      while (i < tag.size() && (IsSpaceAscii(tag[i]) || tag[i] == '"' || tag[i] == '\'')) ++i;
      std::size_t j = i;
      while (j < tag.size() && !IsSpaceAscii(tag[j]) && tag[j] != '"' && tag[j] != '\'' && tag[j] != ';' &&
             tag[j] != '/') {
        ++j;
      }
      return CharsetNamed(tag.substr(i, j - i));
    }
  }
  return Charset::kUnknown;
}

constexpr char32_t kReplacement = 0xFFFD;

// UTF-8 with each byte that begins no valid character replaced, as browsers do.
std::string RepairedUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    const std::size_t start = i;
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      out += s[i++];
    } else if (platform::DecodeUtf8(s, i)) {
      out.append(s.substr(start, i - start));
    } else {
      platform::AppendUtf8(out, kReplacement);
      ++i;
    }
  }
  return out;
}

std::string Utf8FromUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size() + s.size() / 2);
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]);
    const auto b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < s.size(); i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        platform::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    platform::AppendUtf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (i < s.size()) platform::AppendUtf8(out, kReplacement);  // half a unit at the end
  return out;
}

// Line ends as LF only, so that libxml2 counts the lines as an editor does, and no zero
// byte, which would end libxml2's text early.
void NormaliseLineEnds(std::string& s) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '\r') {
      if (i + 1 < s.size() && s[i + 1] == '\n') continue;
      c = '\n';
    } else if (c == '\0') {
      c = ' ';
    }
    s[out++] = c;
  }
  s.resize(out);
}

// The page as UTF-8, and the name of the encoding it was in.
std::string DecodePage(std::string_view bytes, std::string& encoding) {
  std::string text;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = "UTF-8";
    text = RepairedUtf8(bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE")) {
    encoding = "UTF-16LE";
    text = Utf8FromUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = "UTF-16BE";
    text = Utf8FromUtf16(bytes.substr(2), true);
  } else {
    Charset charset = DeclaredCharset(bytes.substr(0, kCharsetWindow));
    if (charset == Charset::kUnknown)
      charset = platform::FirstInvalidUtf8(bytes) == std::string_view::npos ? Charset::kUtf8 : Charset::kWindows1252;
    if (charset == Charset::kUtf8) {
      encoding = "UTF-8";
      text = RepairedUtf8(bytes);
    } else {
      encoding = "Windows-1252";
      text = platform::Utf8From1252(bytes);
    }
  }
  NormaliseLineEnds(text);
  return text;
}

// The line of the first tag holding more than kMaxTagWords words (blank-separated, outside
// quoted values), 0 when there is none. It reads tags as libxml2 does: from '<' and a letter to
// the first '>' outside quotes; an open quote runs to the end, as there.
int LineOfCrowdedTag(std::string_view page) {
  enum class State { kText, kTag, kQuoted };
  State state = State::kText;
  char quote = 0;
  bool inWord = false;
  std::size_t words = 0;
  int line = 1;
  int tagLine = 1;
  for (std::size_t i = 0; i < page.size(); ++i) {
    const char c = page[i];
    if (c == '\n') ++line;
    switch (state) {
      case State::kText:
        if (c == '<' && i + 1 < page.size() && ((page[i + 1] | 0x20) >= 'a' && (page[i + 1] | 0x20) <= 'z')) {
          state = State::kTag;
          words = 0;
          inWord = true;  // the element's name
          tagLine = line;
        }
        break;
      case State::kTag:
        if (c == '>') {
          state = State::kText;
        } else if (c == '"' || c == '\'') {
          state = State::kQuoted;
          quote = c;
        } else if (IsSpaceAscii(c) || c == '/') {
          inWord = false;
        } else if (!inWord) {
          inWord = true;
          if (++words > kMaxTagWords) return tagLine;
        }
        break;
      case State::kQuoted:
        if (c == quote) state = State::kTag;
        break;
    }
  }
  return 0;
}

// What an element is to the reader.
enum Kind : std::uint8_t {
  kInline = 0,
  kBlock = 1,    // starts and ends a block
  kStruck = 2,   // superseded text, dropped and counted
  kHidden = 4,   // never shown: scripts, styles, the head
  kOrdinal = 8,  // <sup>: "o" or "a" after a digit is an ordinal sign
};

std::uint8_t KindOf(const char* name) {
  static constexpr const char* kBlocks[] = {
      "p",          "div",   "h1",         "h2",     "h3",       "h4",      "h5",      "h6",      "li",     "td",
      "th",         "tr",    "blockquote", "center", "pre",      "br",      "hr",      "table",   "ul",     "ol",
      "dl",         "dt",    "dd",         "body",   "html",     "address", "section", "article", "header", "footer",
      "nav",        "aside", "main",       "form",   "fieldset", "caption", "thead",   "tbody",   "tfoot",  "figure",
      "figcaption", "dir",   "menu",       "legend", "option",   "frame",   "iframe",  "textarea"};
  static constexpr const char* kHiddenNames[] = {"script", "style", "head", "title", "template", "noscript"};
  static constexpr const char* kStruckNames[] = {"strike", "s", "del"};
  for (const char* n : kStruckNames) {
    if (std::strcmp(name, n) == 0) return kStruck;
  }
  for (const char* n : kHiddenNames) {
    if (std::strcmp(name, n) == 0) return kHidden;
  }
  if (std::strcmp(name, "sup") == 0) return kOrdinal;
  for (const char* n : kBlocks) {
    if (std::strcmp(name, n) == 0) return kBlock;
  }
  return kInline;
}

// A style attribute that strikes its text through: `text-decoration` (or one of its long
// forms) with `line-through` in its value, in any case and spacing.
bool StrikesThrough(std::string_view style) {
  const std::string s = LowerAscii(style);
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    const std::string_view declaration = std::string_view(s).substr(start, end - start);
    const std::size_t colon = declaration.find(':');
    if (colon != std::string_view::npos) {
      std::string_view property = declaration.substr(0, colon);
      while (!property.empty() && IsSpaceAscii(property.front())) property.remove_prefix(1);
      if (property.starts_with("text-decoration") &&
          declaration.substr(colon + 1).find("line-through") != std::string_view::npos) {
        return true;
      }
    }
    start = end + 1;
  }
  return false;
}

// Bytes of the blank (one to collapse) at the start of `s`, 0 when none is there.
std::size_t BlankAt(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
  const unsigned c = byte(i);
  if (c <= 0x20 || c == 0x7F) return 1;  // controls too: they show nothing
  if (c == 0xC2 && (byte(i + 1) == 0xA0 || (byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F))) return 2;
  if (c == 0xE2) {
    const unsigned b1 = byte(i + 1);
    const unsigned b2 = byte(i + 2);
    if (b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) return 3;
    if (b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
  }
  if (c == 0xE3 && byte(i + 1) == 0x80 && byte(i + 2) == 0x80) return 3;  // U+3000
  return 0;
}

class PageReader {
 public:
  explicit PageReader(htmlParserCtxtPtr context) : context_(context) {}

  void Start(const char* name, const xmlChar** attributes) {
    if (stopped_) return;
    if (open_.size() >= kMaxDepth) {
      stopped_ = true;
      stopLine_ = context_->input != nullptr ? context_->input->line : 0;
      xmlStopParser(context_);
      return;
    }
    std::uint8_t kind = KindOf(name);
    for (const xmlChar** a = attributes; a != nullptr && a[0] != nullptr; a += 2) {
      if (a[1] != nullptr && xmlStrcasecmp(a[0], reinterpret_cast<const xmlChar*>("style")) == 0 &&
          StrikesThrough(reinterpret_cast<const char*>(a[1]))) {
        kind |= kStruck;
      }
    }
    if (hidden_ == 0) {
      if (kind & kStruck) ++page_.struckPassages;
      if (kind & kBlock) EndBlock();
      if ((kind & kOrdinal) && ordinalAt_ == kNone && !(kind & (kStruck | kHidden))) {
        ordinalAt_ = open_.size();
        ordinalStart_ = text_.size();
        ordinalBlock_ = blockCount_;
      }
    }
    if (kind & (kStruck | kHidden)) ++hidden_;
    open_.push_back(kind);
  }

  void End() {
    if (stopped_ || open_.empty()) return;
    const std::uint8_t kind = open_.back();
    open_.pop_back();
    if (kind & (kStruck | kHidden)) --hidden_;
    if (hidden_ != 0) return;
    if (open_.size() == ordinalAt_) EndOrdinal();
    if (kind & kBlock) EndBlock();
  }

  void Text(std::string_view chunk) {
    if (stopped_ || hidden_ != 0) return;
    // libxml2 hands the text over once it has read it: its first line is the current one less
    // the line ends inside it.
    int line = context_->input != nullptr ? context_->input->line : 1;
    for (const char c : chunk) line -= c == '\n' ? 1 : 0;
    if (line < 1) line = 1;
    for (std::size_t i = 0; i < chunk.size();) {
      const std::size_t blank = BlankAt(chunk, i);
      if (blank != 0) {
        if (chunk[i] == '\n') ++line;
        pendingBlank_ = !text_.empty();
        i += blank;
        continue;
      }
      if (text_.empty()) textLine_ = line;
      if (pendingBlank_) text_ += ' ';
      pendingBlank_ = false;
      text_ += chunk[i++];
    }
  }

  LawPageResult Finish(std::string encoding) {
    LawPageResult result;
    if (stopped_) {
      result.error = "a página aninha elementos em mais de " + std::to_string(kMaxDepth) + " níveis";
      result.errorLine = stopLine_;
      return result;
    }
    EndBlock();
    page_.encoding = std::move(encoding);
    result.page = std::move(page_);
    return result;
  }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  void EndBlock() {
    if (!text_.empty()) page_.blocks.push_back(PageBlock{platform::ComposeNfc(text_), textLine_});
    text_.clear();
    pendingBlank_ = false;
    ++blockCount_;
  }

  // "1<sup>o</sup>" is "1º", "1<sup>a</sup>" is "1ª"; pages saved pretty-printed put line
  // ends around the raised letter, which a browser shows as blanks.
  void EndOrdinal() {
    ordinalAt_ = kNone;
    if (ordinalBlock_ != blockCount_ || ordinalStart_ == 0) return;
    const char before = text_[ordinalStart_ - 1];
    if (before < '0' || before > '9') return;
    std::string_view raised = std::string_view(text_).substr(ordinalStart_);
    if (raised.starts_with(' ')) raised.remove_prefix(1);
    if (raised == "o") {
      text_.replace(ordinalStart_, std::string::npos, "\xC2\xBA");
    } else if (raised == "a") {
      text_.replace(ordinalStart_, std::string::npos, "\xC2\xAA");
    }
  }

  htmlParserCtxtPtr context_;
  LawPage page_;
  std::vector<std::uint8_t> open_;  // kinds of the open elements
  int hidden_ = 0;                  // open struck or hidden elements
  bool stopped_ = false;
  int stopLine_ = 0;

  std::string text_;  // of the block being read
  int textLine_ = 0;
  bool pendingBlank_ = false;
  std::size_t blockCount_ = 0;

  std::size_t ordinalAt_ = kNone;  // depth of the open <sup>
  std::size_t ordinalStart_ = 0;
  std::size_t ordinalBlock_ = 0;
};

PageReader& ReaderOf(void* context) {
  return *static_cast<PageReader*>(static_cast<htmlParserCtxtPtr>(context)->_private);
}

void OnStart(void* context, const xmlChar* name, const xmlChar** attributes) {
  ReaderOf(context).Start(reinterpret_cast<const char*>(name), attributes);
}

void OnEnd(void* context, const xmlChar*) { ReaderOf(context).End(); }

void OnText(void* context, const xmlChar* text, int length) {
  ReaderOf(context).Text(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

void OnRawText(void*, const xmlChar*, int) {}  // the body of a script or style

// Recovery is on: a browser would not complain either.
#if LIBXML_VERSION >= 21200
void OnError(void*, const xmlError*) {}
#else
void OnError(void*, xmlErrorPtr) {}
#endif

}  // namespace

std::size_t MaxLawPageBytes() { return platform::kMaxTextFileBytes; }

LawPageResult ReadLawPage(std::string_view bytes) {
  if (bytes.size() > MaxLawPageBytes()) {
    LawPageResult result;
    result.error = "a página tem mais de " + std::to_string(MaxLawPageBytes() >> 20) + " MiB";
    return result;
  }
  std::string encoding;
  const std::string text = DecodePage(bytes, encoding);

  if (const int line = LineOfCrowdedTag(text)) {
    LawPageResult result;
    result.error = "um elemento da página tem mais de " + std::to_string(kMaxTagWords) + " atributos";
    result.errorLine = line;
    return result;
  }

  if (text.empty()) {
    LawPageResult result;
    result.page = LawPage{};
    result.page->encoding = std::move(encoding);
    return result;
  }

  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });

  htmlParserCtxtPtr context = htmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
  if (context == nullptr) {
    LawPageResult result;
    result.error = "não foi possível ler o HTML da página (falta memória)";
    return result;
  }
  PageReader reader(context);
  htmlSAXHandler handler{};
  handler.initialized = XML_SAX2_MAGIC;  // so that the structured error handler is used
  handler.startElement = OnStart;
  handler.endElement = OnEnd;
  handler.characters = OnText;
  handler.ignorableWhitespace = OnText;
  handler.cdataBlock = OnRawText;
  handler.serror = OnError;
  *context->sax = handler;
  context->_private = &reader;
  // The text is UTF-8 already: a <meta> must not make libxml2 decode it again.
  xmlSwitchEncoding(context, XML_CHAR_ENCODING_UTF8);
  htmlCtxtUseOptions(context, HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
                                  HTML_PARSE_NODEFDTD | HTML_PARSE_IGNORE_ENC);
  htmlParseDocument(context);
  htmlFreeParserCtxt(context);
  return reader.Finish(std::move(encoding));
}

}  // namespace qv::datasets
