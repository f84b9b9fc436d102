#include "datasets/search.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/files.h"

namespace qv::datasets {
namespace {

constexpr std::string_view kResultsSection = "indice";

// The index's key for a found line's topic: the key itself, else the longest of its shorter
// forms cut at a "-" that has a title; nothing when none has.
bool ResolveKey(const DataSet& dataSet, std::string_view key, SearchEntry& entry) {
  while (!key.empty()) {
    std::string title = TopicTitle(dataSet, key);
    if (!title.empty()) {
      entry.key.assign(key);
      entry.title = std::move(title);
      return true;
    }
    const int dash = LastCharPos('-', key);
    key = key.substr(0, dash > 0 ? static_cast<std::size_t>(dash - 1) : 0);
  }
  return false;
}

}  // namespace

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  const std::size_t size = text.size();
  const char* const data = text.data();
  while (start < size) {
    std::size_t end = start;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    lines.emplace_back(data + start, end - start);
    if (end < size && data[end] == '\r' && end + 1 < size && data[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

SearchResults ScanForWord(const std::vector<std::string_view>& lines, std::string_view word, const DataSet& dataSet,
                          const ProgressCall& progress, const EntryCall& entry) {
  SearchResults results;
  std::string_view currentKey;
  bool topicHit = false;
  // Built once per scan; each line then costs one pass of the searcher.
  const std::boyer_moore_horspool_searcher searcher(word.begin(), word.end());
  const std::size_t wordSize = word.size();

  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (progress) progress(static_cast<int>(index));
    const std::string_view line = lines[index];
    if (line.empty()) continue;
    if (line.front() == '[') {
      currentKey = line.substr(1);
      topicHit = false;
      continue;
    }
    if (topicHit || wordSize == 0 || line.size() < wordSize) continue;
    if (std::search(line.begin(), line.end(), searcher) == line.end()) continue;

    topicHit = true;
    SearchEntry found;
    if (!ResolveKey(dataSet, currentKey, found)) continue;
    found.number = static_cast<int>(results.size()) + 1;
    results.push_back(std::move(found));
    if (entry) entry(results.back());
  }
  return results;
}

std::unique_ptr<platform::IniFile> ResetResultsFile(const std::string& path) {
  // Whatever stands under the path goes, a link or a folder included; what cannot be
  // deleted would mix stale entries into the new results.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && !platform::DeleteFile(path)) return nullptr;
  return std::make_unique<platform::IniFile>(path);
}

bool WriteResultEntry(platform::IniFile& results, int number, std::string_view key) {
  return results.WriteString(kResultsSection, std::to_string(number), key);
}

std::string ReadResultEntry(const platform::IniFile& results, int number) {
  return results.ReadString(kResultsSection, std::to_string(number));
}

}  // namespace qv::datasets
