/*
 * Puts a dot before each group of three digits counted from the right, so 1234567 gives 1.234.567.
 */
#include "numbers.h"

namespace qv::platform {

std::string GroupedNumber(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

}  // namespace qv::platform
