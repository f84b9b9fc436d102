#pragma once

#include <string>

namespace qv::platform {

// 1.000.001, as numbers are written in Portuguese.
std::string GroupedNumber(unsigned long long n);

}  // namespace qv::platform
