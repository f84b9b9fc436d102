#pragma once

// The check of a data folder for the people who publish codes: everything in it that the
// reader would get wrong, each as one finding.

#include <string>
#include <vector>

#include "files.h"
#include "finding.h"

namespace qv::datasets {

// The catalogue and every code that it lists before its end.
std::vector<Finding> VerifyFolder(const std::string& dataFolder);

// One code's four files, whether or not the catalogue lists it.
std::vector<Finding> VerifyCode(const std::string& dataFolder, const std::string& baseName);

// Bytes of a header, data or search text that are looked at: enough past the reader's limit
// to tell what lies beyond it, and never more.
inline constexpr std::size_t kVerifyReadCap = platform::kMaxWholeFileBytes + (3u << 20);
inline constexpr std::size_t kVerifySearchReadCap = platform::kMaxTextFileBytes + (1u << 20);

}  // namespace qv::datasets
