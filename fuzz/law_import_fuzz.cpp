// Arbitrary lines as a page's blocks: the import ends, and what it writes reads back as a law
// with exactly the articles it counted, each one a topic.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi.h"
#include "law_import.h"
#include "law_markdown.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  qv::datasets::LawPage page;
  int line = 0;
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string text(bytes.substr(start, end - start));
    start = end + 1;
    ++line;
    // The page reader's promise: valid UTF-8 without zero or control characters, trimmed, one
    // blank between words, never empty.
    bool valid = !text.empty() && text.front() != ' ' && text.back() != ' ' && text.find("  ") == std::string::npos;
    for (std::size_t i = 0; valid && i < text.size();) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c < 0x20) {
        valid = false;
      } else if (c < 0x80) {
        ++i;
      } else if (!qv::platform::DecodeUtf8(text, i)) {
        valid = false;
      }
    }
    if (valid) page.blocks.push_back(qv::datasets::PageBlock{std::move(text), line});
  }
  const qv::datasets::ImportResult result = qv::datasets::ImportLaw(page);
  if (!result.error.empty()) {
    if (result.summary.articles != 0 || !result.markdown.empty()) std::abort();
    return 0;
  }
  const qv::datasets::LawParseResult parsed = qv::datasets::ParseLawMarkdown(result.markdown);
  if (!parsed.error.empty()) std::abort();
  int articles = 0;
  for (const qv::datasets::LawTopic& topic : parsed.code.topics) {
    if (!topic.hasChildren && !topic.paragraphs.empty() && topic.paragraphs[0].runs.size() > 0 &&
        topic.paragraphs[0].runs[0].bold && topic.title.starts_with("Art. "))
      ++articles;
  }
  if (articles != result.summary.articles) std::abort();
  return 0;
}
