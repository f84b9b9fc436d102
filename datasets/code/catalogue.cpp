/*
 * Reads and writes a data folder's catalogue "Codigos.ini" and turns it into the list of usable
 * codes. LoadCatalogueFromFolder reads entries 1, 2, ... through CatalogueFile::Read until the
 * first one without a name. It keeps an entry only when its base name stays inside the folder
 * (IsSafeBaseName) and all four of its files exist (MissingCodeFile). EntryNumber maps a key back
 * to its entry number.
 */
#include "catalogue.h"

#include <string>

#include "ansi.h"
#include "files.h"
#include "topic_key.h"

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

std::string CatalogueFile::PathIn(const std::string& dataFolder) {
  return platform::DataFilePath(dataFolder, kFileName);
}

// Both keys carry the entry number in decimal. For example, entry 3 is read from nome3 and
// arquivo3.
CatalogueFile::Entry CatalogueFile::Read(int n) const {
  const std::string number = std::to_string(n);
  return Entry{ini_.ReadString(kSection, "nome" + number), ini_.ReadString(kSection, "arquivo" + number)};
}

// Only the name is quoted, and the base is written as given. Because of &&, the base is not
// written when writing the name fails.
bool CatalogueFile::Write(int n, std::string_view name, std::string_view base) {
  const std::string number = std::to_string(n);
  return ini_.WriteString(kSection, "nome" + number, platform::QuotedIniValue(name)) &&
         ini_.WriteString(kSection, "arquivo" + number, base);
}

int CatalogueFile::EntryNumber(std::string_view key) {
  // Upper-casing first lets "nome5", "Nome5" and "NOME5" match alike.
  const std::string upper = platform::UpperCase1252(key);
  std::string_view digits;
  if (upper.starts_with("NOME")) {
    digits = std::string_view(upper).substr(4);
  } else if (upper.starts_with("ARQUIVO")) {
    digits = std::string_view(upper).substr(7);
  } else {
    return 0;
  }
  // IsTopicKey rejects empty text, leading zeros and non-digits, but it allows dashes between
  // components. The dash test therefore leaves one plain number: "nome07", "nome" and "nome1-2"
  // all give 0.
  if (digits.find('-') != std::string_view::npos || !IsTopicKey(digits)) return 0;
  // Testing the length first keeps std::stoi away from long digit strings. "arquivo123" gives -1
  // here, and "nome31" gives -1 below because 31 exceeds kMaxCodes.
  if (digits.size() > 2) return -1;
  const int n = std::stoi(std::string(digits));
  return n > kMaxCodes ? -1 : n;
}

std::vector<CodeEntry> LoadCatalogueFromFolder(const std::string& dataFolder) {
  std::vector<CodeEntry> codes;
  const CatalogueFile catalogue(CatalogueFile::PathIn(dataFolder));
  for (int n = 1; n <= kMaxCodes; ++n) {
    auto [name, base] = catalogue.Read(n);
    // Entries after the first gap are never read, even when they are present in the file.
    if (name.empty()) break;
    // The whole base name is kept: a cut one would name files other than those tested.
    if (!IsSafeBaseName(base) || !MissingCodeFile(dataFolder, base).empty()) continue;
    codes.push_back(CodeEntry{std::move(name), std::move(base)});
  }
  return codes;
}

std::vector<CodeEntry> LoadCatalogue(const std::string& appDir) { return LoadCatalogueFromFolder(DataFolder(appDir)); }

}  // namespace qv::datasets
