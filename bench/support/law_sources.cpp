/*
 * Reads a law text from the QV_SOURCES_DIR folder and turns Markdown into a bare UTF-8 HTML page,
 * with one paragraph per non-blank line.
 */
#include "law_sources.h"

#include <fstream>
#include <sstream>

namespace qv::bench {

std::string LawSource(std::string_view name) {
  std::ifstream in(std::string(QV_SOURCES_DIR) + "/" + std::string(name), std::ios::binary);
  // A file that cannot be opened gives the same empty result as an empty file.
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string PageFromMarkdown(std::string_view markdown) {
  std::string page = "<html><head><meta charset=\"utf-8\"><title>Lei</title></head><body>\n";
  std::size_t at = 0;
  while (at < markdown.size()) {
    std::size_t end = markdown.find('\n', at);
    if (end == std::string_view::npos) end = markdown.size();
    std::string_view line = markdown.substr(at, end - at);
    // When the last line has no newline, `at` becomes size + 1 and the loop ends.
    at = end + 1;
    while (!line.empty() && (line.front() == '#' || line.front() == ' ')) line.remove_prefix(1);
    // Leading '#' and spaces are already stripped at this point, so headings become plain
    // paragraphs and lines of only those characters are dropped.
    if (line.empty()) continue;
    page += "<p>";
    for (std::size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      // Every '*' and '_' is removed, including ones inside words, not just those used as marks.
      if (c == '*' || c == '_') continue;
      if (c == '<') {
        page += "&lt;";
      } else if (c == '>') {
        page += "&gt;";
      } else if (c == '&') {
        page += "&amp;";
      } else {
        page += c;
      }
    }
    page += "</p>\n";
  }
  page += "</body></html>\n";
  return page;
}

}  // namespace qv::bench
