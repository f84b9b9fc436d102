#pragma once

// A law written in Markdown, read into the topic tree of a code. The text stays UTF-8 here;
// the data set writer turns it into the code's Windows-1252 files.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

// A stretch of a paragraph in one format.
struct LawRun {
  std::string text;  // UTF-8
  bool bold = false;
  bool italic = false;
};

struct LawParagraph {
  int indent = 0;  // leading blanks of the source line
  std::vector<LawRun> runs;
  int line = 0;  // where it begins in the source
};

// One topic, in pre-order: its key, its title and, for a topic without children, the
// paragraphs it shows. A parent's own paragraphs are never shown, so it holds none.
struct LawTopic {
  std::string key;
  std::string title;  // UTF-8, one line, markup removed
  int line = 0;       // where the topic begins in the source
  std::vector<LawParagraph> paragraphs;
  bool hasChildren = false;
};

struct LawCode {
  std::string name;             // UTF-8; the first "# " heading, empty without one
  std::deque<LawTopic> topics;  // a deque: no copies as it grows
};

struct LawParseResult {
  LawCode code;
  std::string error;  // Portuguese, empty on success
  int errorLine = 0;  // 1-based line of the error, 0 when it has none
};

// Reads the law; a byte-order mark and CR LF line ends are allowed. Fails on invalid UTF-8,
// a zero character and a text without any topic.
LawParseResult ParseLawMarkdown(std::string_view source);

// The paragraph's text with its markup removed, as one line.
std::string PlainText(const LawParagraph& paragraph);

}  // namespace qv::datasets
