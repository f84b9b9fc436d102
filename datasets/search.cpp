#include "datasets/search.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "datasets/plain_search.h"
#include "platform/files.h"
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
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  // The next CR and the next LF, each found once and kept until a line passes it.
  const auto next = [end](const char* from, char ch) {
    const void* hit = std::memchr(from, ch, static_cast<std::size_t>(end - from));
    return hit == nullptr ? end : static_cast<const char*>(hit);
  };
  const char* start = begin;
  const char* nextCr = start < end ? next(start, '\r') : end;
  const char* nextLf = start < end ? next(start, '\n') : end;
  while (start < end) {
    if (nextCr < start) nextCr = next(start, '\r');
    if (nextLf < start) nextLf = next(start, '\n');
    const char* const lineEnd = nextCr < nextLf ? nextCr : nextLf;
    lines.emplace_back(start, static_cast<std::size_t>(lineEnd - start));
    if (lineEnd == end) break;
    start = (*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? lineEnd + 2 : lineEnd + 1;
  }
  return lines;
}

SearchResults ScanForWord(const std::vector<std::string_view>& lines, std::string_view word, const DataSet& dataSet,
                          const ProgressCall& progress, const EntryCall& entry) {
  SearchResults results;
  std::string_view currentKey;
  bool topicHit = false;
  WordFinder finder(lines, word);

  for (std::size_t index = 0; index < lines.size(); ++index) {
    if (progress) progress(static_cast<int>(index));
    const std::string_view line = lines[index];
    if (line.empty()) continue;
    if (line.front() == '[') {
      currentKey = line.substr(1);
      topicHit = false;
      continue;
    }
    if (topicHit || !finder.In(line)) continue;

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
