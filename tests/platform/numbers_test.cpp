/*
 * Checks that GroupedNumber puts a dot between each group of three digits, from 0 up to
 * 18446744073709551615, the largest unsigned 64-bit value.
 */
#include "numbers.h"

#include <gtest/gtest.h>

#include <utility>

namespace qv::platform {
namespace {

TEST(Numbers, GroupedNumbersAsPortugueseWritesThem) {
  const std::pair<unsigned long long, const char*> cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.000"},
      {100'000, "100.000"},
      {1'000'001, "1.000.001"},
      {18'446'744'073'709'551'615ULL, "18.446.744.073.709.551.615"},
  };
  for (const auto& [n, text] : cases) EXPECT_EQ(GroupedNumber(n), text);
}

}  // namespace
}  // namespace qv::platform
