// Arbitrary bytes through the Windows-1252 conversions: what converts must come back the same.
// Composition keeps valid UTF-8 valid, leaves text of the code page alone and is done in one
// pass.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ansi.h"
#include "unicode.h"

namespace {

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
    } else if (!qv::platform::DecodeUtf8(text, i)) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto ansi = qv::platform::Utf8To1252(input)) {
    if (qv::platform::Utf8From1252(*ansi) != input) std::abort();
  }
  if (qv::platform::Utf8To1252(qv::platform::Utf8From1252(input)) != input) std::abort();
  if (qv::platform::UpperCase1252(input).size() != size) std::abort();
  const std::string composed = qv::platform::ComposeNfc(input);
  if (qv::platform::ComposeNfc(composed) != composed) std::abort();
  if (ValidUtf8(input) && !ValidUtf8(composed)) std::abort();
  // Text the code page holds has nothing to compose.
  if (qv::platform::Utf8To1252(input) && composed != input) std::abort();
  return 0;
}
