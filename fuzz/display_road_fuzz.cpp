// The display road of a topic: header, body and search word to the document the view shows
// (leading blank lines removed, hits marked, through the staging file's RTF). Input: header,
// a zero byte, body, a zero byte, word (no word without the second zero byte); data files
// never hold a zero byte. Small inputs are also held against the literal slow road.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rich_text.h"
#include "topic_display.h"
#include "topic_text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The find dialog takes no longer word.
constexpr std::size_t kMaxWord = 255;
// Above this the slow road would take too long to compare with.
constexpr std::size_t kMaxCompared = 4096;

bool Blank(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

void SlowRoad(qv::platform::RichText& rich, std::string_view document, std::optional<std::string_view> word) {
  rich.LoadFromString(document);
  while (rich.LinesCount() > 0 && Blank(rich.LinesStrings(0))) rich.LinesDelete(0);
  if (!word) return;
  for (const qv::datasets::Range& hit : qv::datasets::HighlightRanges(rich.Text(), *word)) {
    rich.SetSelStart(hit.start);
    rich.SetSelLength(hit.length);
    rich.SetSelStyle(qv::platform::FontStyles{.bold = true});
    rich.SetSelColor(qv::platform::kGreen);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t headerEnd = std::min(input.find('\0'), input.size());
  const std::string_view header = input.substr(0, headerEnd);
  std::string_view body = input.substr(std::min(headerEnd + 1, input.size()));
  std::optional<std::string_view> word;
  if (const std::size_t bodyEnd = body.find('\0'); bodyEnd != std::string_view::npos) {
    word = body.substr(bodyEnd + 1, kMaxWord);
    body = body.substr(0, bodyEnd);
    if (word->empty()) word.reset();
  }
  const std::string dataText = "[1" + std::string(body);
  const std::string document = qv::datasets::ExtractTopic(dataText, header, "1");

  qv::platform::RichText work;
  qv::datasets::PrepareTopic(work, document, word);
  // The view reads back what the work control saves.
  const std::string staged = work.SaveToString();
  qv::platform::RichText view;
  view.LoadFromString(staged);
  Check(view.document() == work.document());
  Check(static_cast<std::size_t>(view.TextLength()) == view.Text().size());
  const int lines = view.LinesCount();
  Check(lines == 0 || !Blank(view.LinesStrings(0)));

  if (size <= kMaxCompared) {
    qv::platform::RichText slow;
    SlowRoad(slow, document, word);
    Check(slow.document() == work.document());
    Check(slow.SelStart() == work.SelStart() && slow.SelLength() == work.SelLength());
  }
  return 0;
}
