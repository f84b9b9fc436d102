#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qv::bench {

// The shape of a generated code.
struct GeneratedCodeShape {
  int topics = 20'000;          // how many topics the index holds
  int depth = 4;                // levels of the tree, each topic but the deepest with children
  std::size_t titleBytes = 40;  // about this long, each title
  std::size_t dataBytes = 0;    // about this much RTF in the data text, spread over every topic
  std::size_t searchBytes = 0;  // about this much text in the search text, spread likewise
};

// A code written into a fresh temporary folder, laid out as a data folder with a catalogue:
// `AppDir()` + "dados/" holds "Codigos.ini" and the code's ".idx", ".hdr", ".dat" (bodies in
// pre-order) and ".prc", all Windows-1252 text with CR LF line ends. The folder goes away
// with the object.
class GeneratedCode {
 public:
  explicit GeneratedCode(const GeneratedCodeShape& shape);
  ~GeneratedCode();
  GeneratedCode(const GeneratedCode&) = delete;
  GeneratedCode& operator=(const GeneratedCode&) = delete;

  const std::string& AppDir() const { return appDir_; }  // ends in '/'
  std::string DataFolder() const { return appDir_ + "dados/"; }
  static std::string BaseName() { return "gerado"; }
  // Every topic key in pre-order; top-level keys are those without '-'.
  const std::vector<std::string>& Keys() const { return keys_; }
  std::size_t IndexBytes() const { return indexBytes_; }

 private:
  std::string appDir_;
  std::vector<std::string> keys_;
  std::size_t indexBytes_ = 0;
};

}  // namespace qv::bench
