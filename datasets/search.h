#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datasets/dataset.h"
#include "platform/profile.h"

namespace qv::datasets {

struct SearchEntry {
  int number = 0;  // 1, 2, 3, ... without gaps
  std::string key;
  std::string title;
};
using SearchResults = std::vector<SearchEntry>;

using ProgressCall = std::function<void(int lineIndex)>;
using EntryCall = std::function<void(const SearchEntry& entry)>;

// The topics whose lines hold `word`; lines (as platform::SplitLines makes them) and word are
// already upper-cased.
SearchResults ScanForWord(const std::vector<std::string_view>& lines, std::string_view word, const DataSet& dataSet,
                          const ProgressCall& progress, const EntryCall& entry);

// The word search over a code's search text, one road for the reader and the tool: the file is
// read up to its first zero byte (at most platform::kMaxTextFileBytes), upper-cased as a whole
// with the word, split at its line ends and scanned byte for byte, control bytes included.
struct CodeSearchCalls {
  // Called once the text is read, with its number of lines; false ends the search there.
  std::function<bool(int lineCount)> ready;
  ProgressCall progress;
  EntryCall entry;
};
enum class CodeSearchEnd {
  kScanned,
  kUnreadable,  // the search text is missing, unreadable or past its cap
  kStopped,     // `ready` said no
};
struct CodeSearch {
  CodeSearchEnd end = CodeSearchEnd::kScanned;
  SearchResults results;
};
CodeSearch SearchCode(const std::string& searchTextPath, std::string_view word, const DataSet& dataSet,
                      const CodeSearchCalls& calls);

// The results file, section "indice", entry number -> key.
// Deletes the file when present and opens a reader on it; nothing when it could not be deleted.
std::unique_ptr<platform::IniFile> ResetResultsFile(const std::string& path);
bool WriteResultEntry(platform::IniFile& results, int number, std::string_view key);
std::string ReadResultEntry(const platform::IniFile& results, int number);

}  // namespace qv::datasets
