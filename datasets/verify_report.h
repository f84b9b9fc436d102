#pragma once

// Shared by the units of the data-folder check; not part of its interface.

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "datasets/verify.h"

namespace qv::datasets::verify {

// Collects findings, keeping at most kMaxFindingsPerCheck of one check in one file: a hostile
// file could otherwise fill the output with a million lines of the same fault.
class Report {
 public:
  // `check` names the kind of fault; findings of one check in one file are counted together.
  void Add(std::string_view check, const std::string& file, std::string place, std::string text,
           Finding::Kind kind = Finding::Kind::kProblem);
  void Warn(std::string_view check, const std::string& file, std::string place, std::string text) {
    Add(check, file, std::move(place), std::move(text), Finding::Kind::kWarning);
  }
  // Ends a file: one finding for each check that had more than it could list.
  void EndFile(const std::string& file);
  std::vector<Finding> Take();

 private:
  struct Count {
    int seen = 0;
    Finding::Kind kind = Finding::Kind::kProblem;
  };
  std::vector<Finding> findings_;
  std::map<std::pair<std::string, std::string>, Count> counts_;
};

// Windows-1252 text from a data file, for a finding.
std::string Shown(std::string_view text);
// The same, cut to `limit` characters with "…" after a longer text.
std::string ShownCut(std::string_view text, std::size_t limit = 40);
// 1.000.001, as numbers are written in Portuguese.
std::string Number(unsigned long long n);
// The name of a code's file as found in the folder (letter case included).
std::string FileNameIn(const std::string& dataFolder, const std::string& path);

void VerifyCodeFiles(const std::string& dataFolder, const std::string& baseName, Report& report);

}  // namespace qv::datasets::verify
