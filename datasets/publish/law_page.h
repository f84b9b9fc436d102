#pragma once

// A law page saved from the federal government's legislation site, read into the text blocks
// a browser would show, in order: paragraphs, cells, headings, lines parted by line breaks.
// Superseded (struck) text, scripts, styles, comments and the head are left out. Built only
// where libxml2 is found: LawPageReaderBuilt says whether this build has it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::datasets {

struct PageBlock {
  std::string text;  // UTF-8, composed as platform::ComposeNfc does; runs of blanks (no-break
                     // spaces, tabs and line ends included) are one space; trimmed; never empty
  int line = 0;      // 1-based line of the page where the block's text starts
};

struct LawPage {
  std::vector<PageBlock> blocks;  // in document order
  int struckPassages = 0;         // struck elements dropped (the outermost of each nest)
  std::string encoding;           // as detected: "UTF-8", "Windows-1252", "UTF-16LE", "UTF-16BE"
};

struct LawPageResult {
  std::optional<LawPage> page;
  std::string error;  // Portuguese, when there is no page
  int errorLine = 0;  // 1-based, 0 when the error has no line
};

// False in a build without libxml2, where ReadLawPage reads no page.
bool LawPageReaderBuilt();

// The most a page may hold, as for the other text files.
std::size_t MaxLawPageBytes();

// The page's bytes as saved (read with platform::ZeroBytes::kKeep, so that a UTF-16 page
// arrives whole). The encoding comes from a byte-order mark, else the charset a
// <meta> element declares near the top, else UTF-8 when every byte sequence is valid UTF-8,
// else Windows-1252 (the site's own); ISO-8859-1 and ASCII are read as Windows-1252, as
// browsers do.
LawPageResult ReadLawPage(std::string_view bytes);

}  // namespace qv::datasets
