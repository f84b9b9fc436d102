#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "catalogue.h"
#include "dataset.h"
#include "key_hash.h"
#include "profile.h"

namespace qv::datasets {

struct SearchEntry {
  int number = 0;  // 1, 2, 3, ... without gaps
  std::string key;
  std::string title;
};
using SearchResults = std::vector<SearchEntry>;

// How the search takes the key of a marker line to a topic of the index: the key itself, else
// the longest of its shorter forms cut before a "-" that has a title, each looked up as the
// index's lookups look names up (blanks trimmed, letter case ignored). Forms deeper than the
// deepest key of the index are never tried, so a key of any depth the index holds is reached.
// A resolution costs time linear in the key's length, whatever the index holds: a key of many
// components has each form looked for first through the hash of its folded text, against the
// index's keys listed once.
class KeyResolver {
 public:
  explicit KeyResolver(const DataSet& dataSet);

  // The length of the form of `key` that resolves, its title in `title`; npos when none does.
  std::size_t Resolve(std::string_view key, std::string& title) const;

 private:
  // Keys of fewer dashes are looked up form by form; deeper ones through the listed keys.
  static constexpr int kDirectForms = 32;
  void ListKeys() const;

  const DataSet& dataSet_;
  KeyHash hash_;
  mutable bool listed_ = false;
  mutable int deepest_ = 0;                         // components of the deepest titled key
  mutable std::unordered_set<std::uint64_t> keys_;  // hashes of the titled keys, folded
  mutable std::vector<KeyHash::State> hashes_;
  mutable std::vector<std::size_t> trimmed_;
};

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
  kReplaced,    // the code's files were replaced since `dataSet` was opened: open it again
};
struct CodeSearch {
  CodeSearchEnd end = CodeSearchEnd::kScanned;
  SearchResults results;
};
// A data set opened from a folder (OpenDataSetFromFolder) has its search text read under the
// folder's swap lock, and only while its files are the ones it was opened from.
CodeSearch SearchCode(const std::string& searchTextPath, std::string_view word, const DataSet& dataSet,
                      const CodeSearchCalls& calls);

// The word search over every code of a library, in catalogue order, for the all-codes search
// of the reader and `quorvela-dados procura --todos`: its results are those of SearchCode on
// each code in turn. Each code is scanned without a per-line callback (the scan of a whole code
// takes milliseconds), its index opened only when it has a hit.
//
//   LibrarySearchCalls calls;
//   calls.code = [&](int i, int count) { bar->setValue(i); ProcessMessages(); };
//   calls.cancel = &cancelFlag;                        // set by Esc / Cancel
//   LibrarySearch found = SearchLibrary(dataFolder, LoadCatalogueFromFolder(dataFolder), word, calls);
//   for (const CodeHits& code : found.codes) { /* heading "Nome — N tópicos", then code.results */ }
struct LibrarySearchCalls {
  // Before each code is searched: its catalogue index and the number of codes.
  std::function<void(int code, int codeCount)> code;
  // After a code's scan, with its results (numbered from 1 within the code), even when none.
  std::function<void(int code, const SearchResults& results)> codeDone;
  // Looked at before each code; once true, the search ends there.
  const std::atomic<bool>* cancel = nullptr;
};
struct CodeHits {
  int code = 0;  // catalogue index
  SearchResults results;
};
struct LibrarySearch {
  bool cancelled = false;
  std::vector<CodeHits> codes;  // codes with at least one hit, in catalogue order
  std::vector<int> unreadable;  // codes whose search text could not be read
};
LibrarySearch SearchLibrary(const std::string& dataFolder, const std::vector<CodeEntry>& codes, std::string_view word,
                            const LibrarySearchCalls& calls);

// The results file, section "indice", entry number -> key.
// Deletes the file when present and opens a reader on it; nothing when it could not be deleted.
std::unique_ptr<platform::IniFile> ResetResultsFile(const std::string& path);
bool WriteResultEntry(platform::IniFile& results, int number, std::string_view key);
std::string ReadResultEntry(const platform::IniFile& results, int number);

}  // namespace qv::datasets
