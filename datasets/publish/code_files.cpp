/*
 * Turns a parsed law into the bytes of a code's four files. BuildCodeFiles writes every topic's
 * key and title into the index. Each topic without children gets a "[key" marker, followed by its
 * paragraphs as RTF in the data text and as plain Windows-1252 lines in the search text. One
 * Missing object gathers the characters that Windows-1252 lacks into the caller's list, in the
 * order they are first seen.
 */
#include "code_files.h"

#include <algorithm>
#include <string>

#include "ansi.h"
#include "document.h"
#include "profile.h"
#include "topic_key.h"

namespace qv::datasets {

namespace {

// Indentation per leading blank of a paragraph, and the deepest indentation, in twips.
constexpr int kIndentStep = 360;
// An indent of 12 blanks is capped at 10 steps, giving \li3600.
constexpr int kMaxIndentSteps = 10;

// The RTF group opened here stays open, and the topic extraction closes it with the "}" it appends
// after the body; \fs24 is in half-points, so 12 points.
constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1046"
    "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;}\r\n"
    "\\viewkind4\\uc1\\pard\\lang1046\\f0\\fs24\r\n";

// Calls `each` with every code point of valid UTF-8.
template <typename Each>
void ForEachCodePoint(std::string_view utf8, Each each) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Only a failure moves i here, so the loop relies on DecodeUtf8 moving i past each character
    // it decodes.
    const std::optional<char32_t> cp = platform::DecodeUtf8(utf8, i);
    if (!cp) {
      ++i;  // never happens after ParseLawMarkdown; move on rather than loop
      continue;
    }
    each(*cp);
  }
}

void AppendRtfText(std::string& out, std::string_view utf8, Missing& missing, int line) {
  ForEachCodePoint(utf8, [&](char32_t cp) {
    // A code point that AppendRtfChar reports false for is counted against the paragraph's source
    // line.
    if (!platform::AppendRtfChar(out, cp)) missing.Add(cp, line);
  });
}

void AppendParagraph(std::string& data, std::string& search, const LawParagraph& paragraph, Missing& missing) {
  // \pard resets paragraph formatting, so an earlier paragraph's indentation does not carry over;
  // \qj justifies and \sa120 adds 120 twips after.
  data += "\\pard\\qj\\sa120";
  if (paragraph.indent > 0) {
    data += "\\li";
    data += std::to_string(std::min(paragraph.indent, kMaxIndentSteps) * kIndentStep);
  }
  // The blank ends the last control word, so text beginning with a letter or digit is not read as
  // part of it.
  data += ' ';
  bool bold = false;
  bool italic = false;
  std::string plain;
  for (const LawRun& run : paragraph.runs) {
    // Toggles are written only when a run differs from the state before it, which starts plain for
    // every paragraph.
    if (run.bold != bold) data += run.bold ? "\\b " : "\\b0 ";
    if (run.italic != italic) data += run.italic ? "\\i " : "\\i0 ";
    bold = run.bold;
    italic = run.italic;
    AppendRtfText(data, run.text, missing, paragraph.line);
    plain += run.text;
  }
  // Bold and italic are turned off before \par, so the next paragraph really starts in the plain
  // state assumed above.
  if (bold) data += "\\b0";
  if (italic) data += "\\i0";
  data += "\\par\r\n";

  // Counted once, in the shown text.
  const std::string line = Plain1252(plain, nullptr, paragraph.line);
  // Paragraphs with no text add no line to the search text.
  if (line.empty()) return;
  // A line that begins with "[" would open a topic in the search text.
  if (line.front() == '[') search += ' ';
  search += line;
  search += "\r\n";
}

}  // namespace

void Missing::Add(char32_t codePoint, int line) {
  const auto [at, added] = where_.try_emplace(codePoint, list_.size());
  if (added) list_.push_back(MissingCharacter{codePoint, 0, line});
  ++list_[at->second].count;
}

std::string Plain1252(std::string_view utf8, Missing* missing, int line) {
  std::string out;
  out.reserve(utf8.size());
  ForEachCodePoint(utf8, [&](char32_t cp) {
    // Tabs, line breaks and other code points below 0x20 become blanks, so a value stays on one
    // line.
    if (cp < 0x20) {
      out += ' ';
    } else if (const std::optional<unsigned char> byte = platform::CodePointTo1252(cp)) {
      out += static_cast<char>(*byte);
    } else {
      if (missing != nullptr) missing->Add(cp, line);
      out += '?';
    }
  });
  return out;
}

std::string IniLine(std::string_view value) {
  // The value is cut to the profile's limit first and then trimmed, so blanks left at the cut
  // vanish; an empty or all-blank value gets a fixed placeholder title.
  const std::string_view line = platform::TrimIniBlanks(value.substr(0, platform::kMaxIniValueChars));
  return line.empty() ? std::string("(sem t\xEDtulo)") : std::string(line);
}

CodeFiles BuildCodeFiles(const LawCode& code, std::vector<MissingCharacter>& missingList) {
  Missing missing(missingList);
  CodeFiles files;
  files.header = kHeader;
  // The section line comes first, and every key that follows belongs to it.
  files.index = IndexFile::kSectionLine;
  for (const LawTopic& topic : code.topics) {
    files.index += topic.key;
    files.index += '=';
    files.index += platform::QuotedIniValue(IniLine(Plain1252(topic.title, &missing, topic.line)));
    files.index += "\r\n";
    if (topic.hasChildren) continue;
    // Parents have no marker: the reader shows them through their first child.
    const std::string marker = "[" + topic.key + "\r\n";
    files.data += marker;
    files.search += marker;
    for (const LawParagraph& paragraph : topic.paragraphs)
      AppendParagraph(files.data, files.search, paragraph, missing);
  }
  return files;
}

}  // namespace qv::datasets
