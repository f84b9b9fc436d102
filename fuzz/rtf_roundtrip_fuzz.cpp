// Read, write, read: what the writer writes reads back to the same document, and writing
// that again gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "rich_text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void CheckRoundTrip(const qv::platform::Document& document) {
  const std::string rtf = qv::platform::WriteRtf(document);
  const qv::platform::Document again = qv::platform::ReadRtf(rtf);
  Check(again == document);
  Check(qv::platform::WriteRtf(again) == rtf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  qv::platform::RichText rich;
  rich.LoadFromString(input);
  CheckRoundTrip(rich.document());

  // Formats set through a selection survive as well.
  const int length = rich.TextLength();
  if (length > 0 && size > 1) {
    rich.SetSelStart(data[0] % length);
    rich.SetSelLength(1 + data[1] % length);
    rich.SetSelStyle(qv::platform::FontStyles{.italic = (data[1] & 1) != 0, .strikeOut = (data[1] & 2) != 0});
    rich.SetSelColor(qv::platform::Rgb{data[0], data[1], 7});
    CheckRoundTrip(rich.document());
  }
  return 0;
}
