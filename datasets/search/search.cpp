#include "search.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "ansi.h"
#include "files.h"
#include "lines.h"
#include "os.h"
#include "plain_search.h"
#include "profile.h"

namespace qv::datasets {
namespace {

constexpr std::string_view kResultsSection = IndexFile::kSection;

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

  bool AnyHit() const { return !word_.empty() && nextHit_ != std::string_view::npos; }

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
    // Made at the first hit: a search that finds nothing never lists the index.
    if (!resolver_) resolver_.emplace(dataSet_);
    const std::size_t length = resolver_->Resolve(currentKey_, found.title);
    if (length == std::string_view::npos) return;
    found.key.assign(currentKey_.substr(0, length));
    found.number = static_cast<int>(results_.size()) + 1;
    results_.push_back(std::move(found));
    if (entry_) entry_(results_.back());
  }

  SearchResults Results() { return std::move(results_); }

 private:
  const DataSet& dataSet_;
  std::optional<KeyResolver> resolver_;
  WordFinder& finder_;
  const ProgressCall& progress_;
  const EntryCall& entry_;
  SearchResults results_;
  std::string_view currentKey_;
  bool topicHit_ = false;
};

}  // namespace

namespace {

// The key's forms, longest first: the whole key, then each cut before a "-" (never before one
// at its start). The length of the first form that `resolves` takes; npos when none does.
template <typename Resolves>
std::size_t FirstForm(std::string_view key, Resolves resolves) {
  for (std::size_t e = key.size();;) {
    if (resolves(e)) return e;
    const std::size_t dash = e == 0 ? std::string_view::npos : key.rfind('-', e - 1);
    if (dash == std::string_view::npos || dash == 0) return std::string_view::npos;
    e = dash;
  }
}

}  // namespace

KeyResolver::KeyResolver(const DataSet& dataSet) : dataSet_(dataSet) {}

void KeyResolver::ListKeys() const {
  listed_ = true;
  if (!dataSet_.indexIni) return;
  const platform::IniFile::SectionEntries index = dataSet_.indexIni->Entries(IndexFile::kSection);
  keys_.reserve(index.entries.size());
  for (const platform::IniFile::Entry& entry : index.entries) {
    if (entry.shadowed || entry.value.empty()) continue;
    KeyHash::State folded;
    for (const char c : entry.key) folded = hash_.Next(folded, IndexFile::FoldKeyChar(c));
    keys_.insert(KeyHash::Key(folded));
    deepest_ = std::max(deepest_, CountChar('-', entry.key) + 1);
  }
}

std::size_t KeyResolver::Resolve(std::string_view key, std::string& title) const {
  constexpr std::size_t kNone = std::string_view::npos;
  if (key.empty()) return kNone;
  // A key of few components, as real markers have, is looked up form by form: a bounded number
  // of lookups, with no need to list the index.
  if (CountChar('-', key) < kDirectForms) {
    return FirstForm(key, [&](std::size_t e) {
      title = TopicTitle(dataSet_, key.substr(0, e));
      return !title.empty();
    });
  }
  if (!listed_) ListKeys();
  if (deepest_ == 0) return kNone;
  // A form of more components than the deepest key is never looked up.
  std::size_t cut = kNone;
  std::size_t from = 0;
  for (int dashes = 0; dashes < deepest_; ++dashes) {
    cut = key.find('-', from);
    if (cut == kNone) break;
    from = cut + 1;
  }
  if (cut != kNone) key = key.substr(0, cut);

  // hashes_[e]: the hash of the folded text of key[0, e) without its leading blanks;
  // trimmed_[e]: where that text ends without its trailing blanks.
  const std::size_t n = key.size();
  std::size_t start = 0;
  while (start < n && IndexFile::IsKeyBlank(key[start])) ++start;
  hashes_.assign(n + 1, KeyHash::State{});
  trimmed_.assign(n + 1, start);
  for (std::size_t e = start; e < n; ++e) {
    hashes_[e + 1] = hash_.Next(hashes_[e], IndexFile::FoldKeyChar(key[e]));
    trimmed_[e + 1] = IndexFile::IsKeyBlank(key[e]) ? trimmed_[e] : e + 1;
  }
  return FirstForm(key, [&](std::size_t e) {
    if (!keys_.contains(KeyHash::Key(hashes_[trimmed_[e]]))) return false;
    title = TopicTitle(dataSet_, key.substr(0, e));
    return !title.empty();
  });
}

SearchResults ScanForWord(const std::vector<std::string_view>& lines, std::string_view word, const DataSet& dataSet,
                          const ProgressCall& progress, const EntryCall& entry) {
  WordFinder finder(lines, word);
  Scan scan(dataSet, finder, progress, entry);
  for (std::size_t index = 0; index < lines.size(); ++index) scan.Line(static_cast<int>(index), lines[index]);
  return scan.Results();
}

CodeSearch SearchCode(const std::string& searchTextPath, std::string_view word, const DataSet& dataSet,
                      const CodeSearchCalls& calls) {
  std::optional<platform::FileText> text;
  bool replaced = false;
  const auto read = [&] {
    replaced = Outdated(dataSet);
    if (!replaced) text = platform::ReadFileText(searchTextPath, platform::kMaxTextFileBytes);
  };
  if (dataSet.folder.empty()) {
    read();
  } else {
    ReadWhole(dataSet.folder, read);
  }
  // A new search text is never read against the old index.
  if (replaced) return {CodeSearchEnd::kReplaced, {}};
  if (!text || text->end == platform::TextEnd::kLimit) return {CodeSearchEnd::kUnreadable, {}};
  std::string& upper = text->bytes;
  platform::UpperCase1252InPlace(upper);
  const std::string upperWord = platform::UpperCase1252(word);

  std::string_view line;
  if (calls.ready) {
    int lineCount = 0;
    for (platform::LineCursor cursor(upper); cursor.Next(line);) ++lineCount;
    if (!calls.ready(lineCount)) return {CodeSearchEnd::kStopped, {}};
  }

  WordFinder finder(upper, upperWord);
  // A word that is nowhere in the text finds no topic: the lines are walked only for progress.
  if (!calls.progress && !finder.AnyHit()) return {CodeSearchEnd::kScanned, {}};
  Scan scan(dataSet, finder, calls.progress, calls.entry);
  int index = 0;
  for (platform::LineCursor cursor(upper); cursor.Next(line);) scan.Line(index++, line);
  return {CodeSearchEnd::kScanned, scan.Results()};
}

LibrarySearch SearchLibrary(const std::string& dataFolder, const std::vector<CodeEntry>& codes, std::string_view word,
                            const LibrarySearchCalls& calls) {
  LibrarySearch found;
  const int count = static_cast<int>(codes.size());
  for (int i = 0; i < count; ++i) {
    if (calls.cancel != nullptr && calls.cancel->load()) {
      found.cancelled = true;
      break;
    }
    if (calls.code) calls.code(i, count);
    CodeSearch search;
    // The search needs the index alone, and only for its hits: read, if at all, with the search
    // text, as one whole.
    ReadWhole(dataFolder, [&] {
      DataSet dataSet;
      dataSet.indexIni =
          std::make_unique<platform::IniFile>(CodeFilePathInFolder(dataFolder, codes[i].baseName, ".idx"));
      search = SearchCode(CodeFilePathInFolder(dataFolder, codes[i].baseName, ".prc"), word, dataSet, {});
    });
    if (search.end != CodeSearchEnd::kScanned) {
      found.unreadable.push_back(i);
      continue;
    }
    if (calls.codeDone) calls.codeDone(i, search.results);
    if (!search.results.empty()) found.codes.push_back(CodeHits{i, std::move(search.results)});
  }
  return found;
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
