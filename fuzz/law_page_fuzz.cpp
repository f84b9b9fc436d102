// Arbitrary bytes as a law page, alone and after a struck passage: every block is non-empty
// UTF-8, composed, with its blanks collapsed, and struck text never shows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi.h"
#include "law_page.h"
#include "unicode.h"

namespace {

// The input is first checked not to hold this marker, so finding it in a block could only come
// from the struck passage put in front.
constexpr std::string_view kStruck = "QVRISCADOQV";

// A failed read must carry an error message. A read page must keep every block rule, and each
// block's line number must be at least 1.
void Check(const qv::datasets::LawPageResult& result) {
  if (!result.page) {
    if (result.error.empty()) std::abort();
    return;
  }
  for (const qv::datasets::PageBlock& block : result.page->blocks) {
    const std::string& text = block.text;
    if (text.empty() || text.front() == ' ' || text.back() == ' ') std::abort();
    if (text.find("  ") != std::string::npos || text.find_first_of("\t\n\r") != std::string::npos) std::abort();
    for (std::size_t i = 0; i < text.size();) {
      if (static_cast<unsigned char>(text[i]) < 0x80) {
        ++i;
      } else if (!qv::platform::DecodeUtf8(text, i)) {
        std::abort();
      }
    }
    if (qv::platform::ComposeNfc(text) != text) std::abort();
    if (block.line < 1) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  Check(qv::datasets::ReadLawPage(input));

  // With the marker already in the input, a hit could come from unstruck text, so the second run
  // is skipped.
  if (input.find(kStruck) != std::string_view::npos) return 0;
  std::string page = "<p><strike>";
  page += kStruck;
  page += "</strike></p>";
  page += input;
  const qv::datasets::LawPageResult result = qv::datasets::ReadLawPage(page);
  Check(result);
  if (result.page) {
    // The struck paragraph put in front must be counted.
    if (result.page->struckPassages < 1) std::abort();
    for (const qv::datasets::PageBlock& block : result.page->blocks) {
      if (block.text.find(kStruck) != std::string::npos) std::abort();
    }
  }
  return 0;
}
