// Arbitrary bytes through the Windows-1252 conversions: what converts must come back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  if (const auto ansi = qv::platform::Utf8To1252(input)) {
    if (qv::platform::Utf8From1252(*ansi) != input) std::abort();
  }
  if (qv::platform::Utf8To1252(qv::platform::Utf8From1252(input)) != input) std::abort();
  if (qv::platform::UpperCase1252(input).size() != size) std::abort();
  return 0;
}
