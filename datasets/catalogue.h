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

// The usable codes of appDir + "dados/Codigos.ini" (found in any letter case), in catalogue
// order. `appDir` ends in '/'. Never fails: whatever goes wrong yields fewer entries, down to none.
std::vector<CodeEntry> LoadCatalogue(const std::string& appDir);

// The same for a data folder given directly (ending in '/'), as the publishers' tool uses it.
std::vector<CodeEntry> LoadCatalogueFromFolder(const std::string& dataFolder);

// The data folder of a program folder: appDir + "dados/".
std::string DataFolder(const std::string& appDir);

// False for a base name that could name a file outside the data folder: one holding a slash or a
// backslash, or "..".
bool IsSafeBaseName(const std::string& baseName);

// The extension (".dat", ".idx", ".hdr", ".prc", tested in that order) of the first file of
// the code that is missing from the data folder; empty when all four exist.
std::string MissingCodeFile(const std::string& dataFolder, const std::string& baseName);

}  // namespace qv::datasets
