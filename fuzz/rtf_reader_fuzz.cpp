// The RTF reader and the operations over what it read take any bytes without a crash, a hang
// or a broken model.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "rich_text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// At least one paragraph, no empty run, and neighbouring runs of a paragraph differ in format, so
// equal formats have been merged. Font sizes run from 1 to 3276, and no control unit appears but
// tab and vertical tab.
void CheckModel(const qv::platform::Document& document) {
  Check(!document.paragraphs.empty());
  for (const qv::platform::Paragraph& paragraph : document.paragraphs) {
    for (std::size_t i = 0; i < paragraph.runs.size(); ++i) {
      const qv::platform::Run& run = paragraph.runs[i];
      Check(!run.text.empty());
      Check(i == 0 || !(paragraph.runs[i - 1].format == run.format));
      Check(run.format.size >= 1 && run.format.size <= 3276);
      for (const char16_t unit : run.text) Check(unit >= 0x20 || unit == u'\t' || unit == u'\v');
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  qv::platform::RichText rich;
  rich.LoadFromString(input);
  CheckModel(rich.document());

  const int length = rich.TextLength();
  Check(static_cast<std::size_t>(length) == rich.Text().size());
  const int lines = rich.LinesCount();
  // At most 64 lines are read back, which bounds a run's time on input with very many lines.
  for (int i = 0; i < lines && i < 64; ++i) (void)rich.LinesStrings(i);

  // A selection and a line deletion steered by the input.
  const int start = size > 0 ? data[0] % (length + 1) : 0;
  // The first byte picks a start within 0..length and the second a length up to 255, which may run
  // past the text. Formatting must not change the text length.
  rich.SetSelStart(start);
  rich.SetSelLength(size > 1 ? data[1] : 0);
  rich.SetSelStyle(qv::platform::FontStyles{.bold = true});
  rich.SetSelColor(qv::platform::kGreen);
  Check(rich.TextLength() == length);
  CheckModel(rich.document());
  (void)rich.SelFormat();
  // The third byte picks a line from 0 up to the line count, so one past the last line is
  // included.
  rich.LinesDelete(size > 2 ? data[2] % (lines + 1) : 0);
  CheckModel(rich.document());
  Check(static_cast<std::size_t>(rich.TextLength()) == rich.Text().size());
  rich.UpperCase();
  return 0;
}
