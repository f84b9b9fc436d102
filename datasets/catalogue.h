#pragma once

#include <string>
#include <vector>

namespace qv::datasets {

inline constexpr int kMaxCodes = 30;

// One usable legal code.
struct CodeEntry {
  std::string displayName;  // never empty
  std::string baseName;     // name of its four files without folder and extension
};

// The usable codes of appDir + "dados/Codigos.ini", in catalogue order. `appDir` ends in
// '/'. Never fails: whatever goes wrong yields fewer entries, down to none.
std::vector<CodeEntry> LoadCatalogue(const std::string& appDir);

}  // namespace qv::datasets
