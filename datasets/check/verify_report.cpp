/*
 * Report keeps per-check counters for the file being checked. Add asks Listing whether a finding
 * may still be listed, and EndFile turns each overflow into one summary finding, then clears the
 * counters for the next file. Shown makes data-file text printable on one line and converts it
 * from Windows-1252; ShownCut and FileNameIn build on it.
 */
#include "verify_report.h"

#include <string>

#include "ansi.h"
#include "files.h"
#include "numbers.h"

namespace qv::datasets::verify {

bool Report::Listing(std::string_view check, Finding::Kind kind) {
  Count& count = counts_[check];
  count.kind = kind;
  // Findings over the cap are still counted, so EndFile can say how many were left out.
  return ++count.seen <= kMaxFindingsPerCheck;
}

void Report::EndFile(const std::string& file) {
  for (const auto& [check, count] : counts_) {
    const int more = count.seen - kMaxFindingsPerCheck;
    if (more <= 0) continue;
    findings_.push_back(Finding{count.kind, file, "",
                                "e mais " + platform::GroupedNumber(static_cast<unsigned long long>(more)) +
                                    (more == 1 ? " caso" : " casos") + " como os anteriores, não listados"});
  }
  // The counts belong to one file, so the next file's checks start again from zero.
  counts_.clear();
}

std::vector<Finding> Report::Take() { return std::move(findings_); }

std::string Shown(std::string_view text) {
  // A finding is one line: control characters are written out.
  std::string visible;
  visible.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      visible += "\\r";
    } else if (c == '\n') {
      visible += "\\n";
    } else if (c == '\t') {
      visible += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      static constexpr char kHex[] = "0123456789abcdef";
      visible += "\\x";
      visible += kHex[byte >> 4];
      visible += kHex[byte & 15];
    } else {
      visible += c;
    }
  }
  // The escapes are plain ASCII, so the conversion leaves them as written.
  return platform::Utf8From1252(visible);
}

std::string ShownCut(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return Shown(text);
  return Shown(text.substr(0, limit)) + "…";
}

std::string FileNameIn(const std::string& dataFolder, const std::string& path) {
  return Shown(std::string_view(path).substr(path.starts_with(dataFolder) ? dataFolder.size() : 0));
}

}  // namespace qv::datasets::verify
