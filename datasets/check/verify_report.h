#pragma once

// Shared by the units of the data-folder check; not part of its interface.

#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "finding.h"

namespace qv::datasets::verify {

// Collects findings, keeping at most kMaxFindingsPerCheck of one check in one file: a hostile
// file could otherwise fill the output with a million lines of the same fault. The findings of
// one file are added together, and EndFile closes them.
class Report {
 public:
  // `check` (a literal) names the kind of fault. `place` and `text` are strings, or calls that
  // make them, so that what is not listed costs nothing to word.
  template <typename Place, typename Text>
  void Add(std::string_view check, const std::string& file, Place&& place, Text&& text,
           Finding::Kind kind = Finding::Kind::kProblem) {
    if (!Listing(check, kind)) return;
    findings_.push_back(Finding{kind, file, Make(std::forward<Place>(place)), Make(std::forward<Text>(text))});
  }
  template <typename Place, typename Text>
  void Warn(std::string_view check, const std::string& file, Place&& place, Text&& text) {
    Add(check, file, std::forward<Place>(place), std::forward<Text>(text), Finding::Kind::kWarning);
  }
  // Ends a file: one finding for each check that had more than it could list.
  void EndFile(const std::string& file);
  std::vector<Finding> Take();

 private:
  struct Count {
    int seen = 0;
    Finding::Kind kind = Finding::Kind::kProblem;
  };
  bool Listing(std::string_view check, Finding::Kind kind);
  template <typename T>
  static std::string Make(T&& made) {
    if constexpr (std::is_invocable_v<T>) {
      return made();
    } else {
      return std::string(std::forward<T>(made));
    }
  }
  std::vector<Finding> findings_;
  std::map<std::string_view, Count> counts_;  // of the file being checked
};

// Windows-1252 text from a data file, for a finding.
std::string Shown(std::string_view text);
// The same, cut to `limit` characters with "…" after a longer text.
std::string ShownCut(std::string_view text, std::size_t limit = 40);
// The name of a code's file as found in the folder (letter case included).
std::string FileNameIn(const std::string& dataFolder, const std::string& path);

void VerifyCodeFiles(const std::string& dataFolder, const std::string& baseName, Report& report);

// The source records of the codes (BASE.fonte) and what an interrupted update left.
void VerifySourceRecords(const std::string& dataFolder, Report& report);

}  // namespace qv::datasets::verify
