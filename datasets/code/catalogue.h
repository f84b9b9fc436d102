#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "profile.h"

namespace qv::datasets {

inline constexpr int kMaxCodes = 30;

// The catalogue file of a data folder, "Codigos.ini": in section "codigos", entry N is the
// pair nomeN (the name shown) and arquivoN (the base name), N from 1 to kMaxCodes; the reader
// reads entries up to the first without a name. The one place of that layout, for the reader,
// the writer and the checker of data folders.
class CatalogueFile {
 public:
  static constexpr std::string_view kFileName = "Codigos.ini";
  static constexpr std::string_view kSection = "codigos";

  // The catalogue of `dataFolder` (ending in '/'), found in any letter case.
  static std::string PathIn(const std::string& dataFolder);

  // Opens nothing: the file is read on the first lookup.
  explicit CatalogueFile(std::string path) : ini_(std::move(path)) {}

  struct Entry {
    std::string name;
    std::string base;
  };
  Entry Read(int n) const;
  // Writes entry `n`; the name is quoted as needed to read back unchanged.
  bool Write(int n, std::string_view name, std::string_view base);

  // The number of a key as the reader spells it ("nome" or "arquivo", then 1 to kMaxCodes
  // without leading zeros, in any letter case); 0 for a key spelled otherwise, -1 for one past
  // the last entry.
  static int EntryNumber(std::string_view key);

  const platform::IniFile& Ini() const { return ini_; }

 private:
  platform::IniFile ini_;
};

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
