#pragma once

// The bundled library as fontes/biblioteca.txt lists it, for the tests on the built bin/dados.

#include <string>
#include <vector>

namespace qv::test {

struct LibraryCode {
  std::string base;
  std::string source;   // relative to fontes/
  std::string name;     // UTF-8
  std::string address;  // the official page of the law
};

// The manifest's codes in its order; empty when it cannot be read.
std::vector<LibraryCode> LibraryManifest();

// The code of the manifest with this base, or nullptr when it lists none (yet).
const LibraryCode* FindLibraryCode(const std::vector<LibraryCode>& library, const std::string& base);

// Whether a catalogue base name is the code `base` itself or one of its volumes, BASE-N.
bool IsCodeOrVolume(const std::string& catalogueBase, const std::string& base);

}  // namespace qv::test
