#include "datasets/search.h"

#include <cstdint>
#include <optional>
#include <string>

#include "datasets/plain_search.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/lines.h"
#include "platform/os.h"

namespace qv::datasets {
namespace {

constexpr std::string_view kResultsSection = "indice";

// Tells whether a line holds the word. Lines split from one text, as SplitLines makes them,
// lie in one buffer with at most a line end between two of them: the word is then looked for
// in the buffer as a whole, and only again after a hit, which keeps the cost of a scan near
// that of one pass over the text. Other lines are searched one by one.
class WordFinder {
 public:
  WordFinder(const std::vector<std::string_view>& lines, std::string_view word) : word_(word) {
    if (word_.empty() || lines.empty()) return;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].data() == nullptr) return;
      if (i > 0) {
        const auto previousEnd = reinterpret_cast<std::uintptr_t>(lines[i - 1].data() + lines[i - 1].size());
        const auto start = reinterpret_cast<std::uintptr_t>(lines[i].data());
        if (start < previousEnd || start - previousEnd > 2) return;
      }
    }
    const char* const begin = lines.front().data();
    buffer_ = std::string_view(begin, static_cast<std::size_t>(lines.back().data() + lines.back().size() - begin));
    nextHit_ = FindPlain(buffer_, word_);
  }

  // Lines that all lie in `text`.
  WordFinder(std::string_view text, std::string_view word) : word_(word), buffer_(text) {
    if (!word_.empty()) nextHit_ = FindPlain(buffer_, word_);
  }

  bool In(std::string_view line) {
    if (word_.empty() || line.size() < word_.size()) return false;
    if (buffer_.data() == nullptr) return FindPlain(line, word_) != std::string_view::npos;
    // nextHit_ is the first place of the word at or after the start of an earlier line.
    const auto start = static_cast<std::size_t>(line.data() - buffer_.data());
    if (nextHit_ != std::string_view::npos && nextHit_ < start) nextHit_ = FindPlain(buffer_, word_, start);
    return nextHit_ != std::string_view::npos && nextHit_ + word_.size() <= start + line.size();
  }

 private:
  std::string_view word_;
  std::string_view buffer_;
  std::size_t nextHit_ = std::string_view::npos;
};

// A key of more components names no topic a list can show; cutting it first bounds the
// lookups below at kMaxLevels, whatever the length of a marker line.
std::string_view FirstComponents(std::string_view key) {
  std::size_t at = 0;
  for (int dashes = 0; dashes < kMaxLevels; ++dashes) {
    at = key.find('-', at);
    if (at == std::string_view::npos) return key;
    ++at;
  }
  return key.substr(0, at - 1);
}

// The index's key for a found line's topic: the key itself, else the longest of its shorter
// forms cut at a "-" that has a title; nothing when none has.
bool ResolveKey(const DataSet& dataSet, std::string_view key, SearchEntry& entry) {
  key = FirstComponents(key);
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

// One run of the scan, fed one line at a time.
class Scan {
 public:
  Scan(const DataSet& dataSet, WordFinder& finder, const ProgressCall& progress, const EntryCall& entry)
      : dataSet_(dataSet), finder_(finder), progress_(progress), entry_(entry) {}

  void Line(int index, std::string_view line) {
    if (progress_) progress_(index);
    if (line.empty()) return;
    if (line.front() == '[') {
      currentKey_ = line.substr(1);
      topicHit_ = false;
      return;
    }
    if (topicHit_ || !finder_.In(line)) return;

    topicHit_ = true;
    SearchEntry found;
    if (!ResolveKey(dataSet_, currentKey_, found)) return;
    found.number = static_cast<int>(results_.size()) + 1;
    results_.push_back(std::move(found));
    if (entry_) entry_(results_.back());
  }

  SearchResults Results() { return std::move(results_); }

 private:
  const DataSet& dataSet_;
  WordFinder& finder_;
  const ProgressCall& progress_;
  const EntryCall& entry_;
  SearchResults results_;
  std::string_view currentKey_;
  bool topicHit_ = false;
};

}  // namespace

SearchResults ScanForWord(const std::vector<std::string_view>& lines, std::string_view word, const DataSet& dataSet,
                          const ProgressCall& progress, const EntryCall& entry) {
  WordFinder finder(lines, word);
  Scan scan(dataSet, finder, progress, entry);
  for (std::size_t index = 0; index < lines.size(); ++index) scan.Line(static_cast<int>(index), lines[index]);
  return scan.Results();
}

CodeSearch SearchCode(const std::string& searchTextPath, std::string_view word, const DataSet& dataSet,
                      const CodeSearchCalls& calls) {
  std::optional<platform::FileText> text = platform::ReadFileText(searchTextPath, platform::kMaxTextFileBytes);
  if (!text || text->end == platform::TextEnd::kLimit) return {CodeSearchEnd::kUnreadable, {}};
  std::string& upper = text->bytes;
  platform::UpperCase1252InPlace(upper);
  const std::string upperWord = platform::UpperCase1252(word);

  int lineCount = 0;
  std::string_view line;
  for (platform::LineCursor cursor(upper); cursor.Next(line);) ++lineCount;
  if (calls.ready && !calls.ready(lineCount)) return {CodeSearchEnd::kStopped, {}};

  WordFinder finder(upper, upperWord);
  Scan scan(dataSet, finder, calls.progress, calls.entry);
  int index = 0;
  for (platform::LineCursor cursor(upper); cursor.Next(line);) scan.Line(index++, line);
  return {CodeSearchEnd::kScanned, scan.Results()};
}

std::unique_ptr<platform::IniFile> ResetResultsFile(const std::string& path) {
  // Whatever stands under the path must go (a link is removed, not followed). What cannot be
  // deleted, a folder of that name for one, would mix stale entries into the new results.
  if (platform::os::EntryExists(path) && !platform::DeleteFile(path)) return nullptr;
  return std::make_unique<platform::IniFile>(path);
}

bool WriteResultEntry(platform::IniFile& results, int number, std::string_view key) {
  return results.WriteString(kResultsSection, std::to_string(number), key);
}

std::string ReadResultEntry(const platform::IniFile& results, int number) {
  return results.ReadString(kResultsSection, std::to_string(number));
}

}  // namespace qv::datasets
