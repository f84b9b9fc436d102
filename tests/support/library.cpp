/*
 * Reads the library manifest into LibraryCode records, one for each line of four bar-separated
 * fields, and offers two lookups over them: FindLibraryCode by exact base, and IsCodeOrVolume to
 * match a catalogue base to a code or one of its numbered volumes.
 */
#include "library.h"

#include <optional>

#include "files.h"

namespace qv::test {

std::vector<LibraryCode> LibraryManifest() {
  std::vector<LibraryCode> codes;
  const std::optional<platform::FileText> text =
      platform::ReadFileText(QV_SOURCE_DIR "/fontes/biblioteca.txt", platform::kMaxTextFileBytes);
  if (!text) return codes;
  // Lines are split on '\n' alone, so a '\r' before it would stay at the end of the address field.
  std::size_t start = 0;
  while (start < text->bytes.size()) {
    std::size_t end = text->bytes.find('\n', start);
    if (end == std::string::npos) end = text->bytes.size();
    const std::string line = text->bytes.substr(start, end - start);
    start = end + 1;
    if (line.empty() || line.front() == '#') continue;
    const std::size_t bar1 = line.find('|');
    const std::size_t bar2 = bar1 == std::string::npos ? bar1 : line.find('|', bar1 + 1);
    const std::size_t bar3 = bar2 == std::string::npos ? bar2 : line.find('|', bar2 + 1);
    // Lines with fewer than three bars are skipped. A fourth bar stays inside the address:
    // "cc|cc.rtf|Civil|a|b" gives the address "a|b".
    if (bar3 == std::string::npos) continue;
    codes.push_back(LibraryCode{line.substr(0, bar1), line.substr(bar1 + 1, bar2 - bar1 - 1),
                                line.substr(bar2 + 1, bar3 - bar2 - 1), line.substr(bar3 + 1)});
  }
  return codes;
}

const LibraryCode* FindLibraryCode(const std::vector<LibraryCode>& library, const std::string& base) {
  for (const LibraryCode& code : library) {
    // The pointer points into `library` and stays valid only while that vector is left unchanged.
    // If bases repeat, the first one wins.
    if (code.base == base) return &code;
  }
  return nullptr;
}

bool IsCodeOrVolume(const std::string& catalogueBase, const std::string& base) {
  if (catalogueBase == base) return true;
  // With base "cc", "cc-2" and "cc-10" match, but "cc-" (nothing after the dash), "cc-2a" and
  // "ccx" do not.
  if (!catalogueBase.starts_with(base + "-") || catalogueBase.size() == base.size() + 1) return false;
  return catalogueBase.find_first_not_of("0123456789", base.size() + 1) == std::string::npos;
}

}  // namespace qv::test
