#pragma once

// The bundled library as the build makes it, bin/dados, for the benchmarks that read it.

#include <string>
#include <vector>

#include "catalogue.h"

namespace qv::bench {

// The build's program folder, bin/ (ending in '/').
inline const std::string& BundledAppDir() {
  static const std::string dir = std::string(QV_BIN_DIR) + "/";
  return dir;
}

// The codes of its catalogue, read once; empty when the library is not built.
inline const std::vector<datasets::CodeEntry>& BundledCodes() {
  static const std::vector<datasets::CodeEntry> codes =
      datasets::LoadCatalogueFromFolder(datasets::DataFolder(BundledAppDir()));
  return codes;
}

// The index of code `base` in the catalogue; -1 when there is none.
inline int BundledCodeOf(const std::string& base) {
  const std::vector<datasets::CodeEntry>& codes = BundledCodes();
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i].baseName == base) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace qv::bench
