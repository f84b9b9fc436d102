#include "datasets/catalogue.h"

#include <string>

#include "platform/files.h"
#include "platform/profile.h"

namespace qv::datasets {

std::string DataFolder(const std::string& appDir) { return appDir + "dados/"; }

bool IsSafeBaseName(const std::string& baseName) {
  // The catalogue is outside input: it must not point the reader at files elsewhere.
  return baseName.find('/') == std::string::npos && baseName.find('\\') == std::string::npos && baseName != "..";
}

std::string MissingCodeFile(const std::string& dataFolder, const std::string& baseName) {
  for (const char* extension : {".dat", ".idx", ".hdr", ".prc"}) {
    if (!platform::FileExists(platform::DataFilePath(dataFolder, baseName + extension))) return extension;
  }
  return {};
}

std::vector<CodeEntry> LoadCatalogueFromFolder(const std::string& dataFolder) {
  std::vector<CodeEntry> codes;
  const platform::IniFile catalogueIni(platform::DataFilePath(dataFolder, "Codigos.ini"));
  for (int n = 1; n <= kMaxCodes; ++n) {
    const std::string number = std::to_string(n);
    std::string name = catalogueIni.ReadString("codigos", "nome" + number);
    std::string base = catalogueIni.ReadString("codigos", "arquivo" + number);
    if (name.empty()) break;
    // The whole base name is kept: a cut one would name files other than those tested.
    if (!IsSafeBaseName(base) || !MissingCodeFile(dataFolder, base).empty()) continue;
    codes.push_back(CodeEntry{std::move(name), std::move(base)});
  }
  return codes;
}

std::vector<CodeEntry> LoadCatalogue(const std::string& appDir) { return LoadCatalogueFromFolder(DataFolder(appDir)); }

}  // namespace qv::datasets
