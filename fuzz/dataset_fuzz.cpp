// A whole data folder of any content: the catalogue is loaded, the code opened, its topic tree
// walked as the lists walk it, topics cut out of the data text and the word searched, without
// a crash, a hang or a result that breaks the rules. The input is the word, the catalogue, the
// index, the header, the data text and the search text, in that order, parted by zero bytes
// (which end every one of those texts anyway).
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ansi.h"
#include "catalogue.h"
#include "dataset.h"
#include "lines.h"
#include "search.h"
#include "topic_text.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string& FolderStorage() {
  static std::string folder;
  return folder;
}

void RemoveFolder() {
  std::error_code ec;
  std::filesystem::remove_all(FolderStorage(), ec);
}

// A data folder of the fuzzer's own, made once.
const std::string& Folder() {
  std::string& folder = FolderStorage();
  if (folder.empty()) {
    std::string pattern = "/tmp/qv-dataset-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder = pattern + "/";
    std::atexit(RemoveFolder);
  }
  return folder;
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) std::abort();
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
  std::fclose(file);
}

// Walks the tree as the lists can show it, depth first, and keeps the keys it reached.
void Walk(const qv::datasets::DataSet& dataSet, const std::string& prefix, std::vector<std::string>& keys) {
  const std::vector<std::string> titles = qv::datasets::ListChildren(dataSet, prefix);
  for (std::size_t n = 1; n <= titles.size(); ++n) {
    Check(!titles[n - 1].empty());
    const std::string key = qv::datasets::ChildKey(prefix, static_cast<long long>(n));
    keys.push_back(key);
    if (qv::datasets::KeyDepth(key) < qv::datasets::kMaxLevels) Walk(dataSet, key, keys);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view parts[6];
  for (std::string_view& part : parts) {
    const std::size_t zero = input.find('\0');
    part = input.substr(0, zero);
    input = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  }
  const std::string_view word = parts[0];
  const std::string& folder = Folder();
  WriteFile(folder + "Codigos.ini", parts[1]);
  WriteFile(folder + "lei.idx", parts[2]);
  WriteFile(folder + "lei.hdr", parts[3]);
  WriteFile(folder + "lei.dat", parts[4]);
  WriteFile(folder + "lei.prc", parts[5]);

  for (const qv::datasets::CodeEntry& code : qv::datasets::LoadCatalogueFromFolder(folder)) {
    Check(!code.displayName.empty());
  }

  const qv::datasets::DataSet dataSet = qv::datasets::OpenDataSetFromFolder(folder, "lei");
  Check(dataSet.headerText == parts[3].substr(0, 1'000'001));
  Check(dataSet.dataText == parts[4].substr(0, 1'000'001));

  // The levels the lists open with, and every topic they can reach.
  const qv::datasets::TopicLevels levels = qv::datasets::CollectTopicLevels(dataSet, "");
  Check(levels.levelCount == static_cast<int>(levels.levels.size()) && levels.levelCount <= qv::datasets::kMaxLevels);
  std::vector<std::string> keys;
  Walk(dataSet, "", keys);
  Check(levels.levels.empty() == keys.empty());

  // A topic document is never longer than the header, the data text and its closing brace.
  const auto checkTopic = [&](std::string_view key) {
    const std::string document = qv::datasets::ExtractTopic(dataSet.dataText, dataSet.headerText, key);
    Check(document.size() <= dataSet.headerText.size() + dataSet.dataText.size() + qv::datasets::kErrorBody.size());
    Check(document.starts_with(dataSet.headerText));
  };
  checkTopic(keys.empty() ? "1" : keys.front());

  // The search: numbered without gaps, every key one the index holds, and the same answer as
  // the scan over the lines split and upper-cased apart.
  int lineCount = -1;
  qv::datasets::CodeSearchCalls calls;
  calls.ready = [&lineCount](int lines) {
    lineCount = lines;
    return true;
  };
  const qv::datasets::CodeSearch search = qv::datasets::SearchCode(folder + "lei.prc", word, dataSet, calls);
  Check(search.end == qv::datasets::CodeSearchEnd::kScanned);
  const std::string upper = qv::platform::UpperCase1252(parts[5]);
  const std::vector<std::string_view> lines = qv::platform::SplitLines(upper);
  Check(lineCount == static_cast<int>(lines.size()));
  const qv::datasets::SearchResults apart =
      qv::datasets::ScanForWord(lines, qv::platform::UpperCase1252(word), dataSet, nullptr, nullptr);
  Check(apart.size() == search.results.size());
  for (std::size_t i = 0; i < search.results.size(); ++i) {
    const qv::datasets::SearchEntry& entry = search.results[i];
    Check(entry.number == static_cast<int>(i) + 1);
    Check(entry.key == apart[i].key && entry.title == apart[i].title);
    Check(!entry.title.empty() && qv::datasets::TopicTitle(dataSet, entry.key) == entry.title);
    Check(qv::datasets::KeyDepth(entry.key) <= qv::datasets::kMaxLevels);
    // A few found topics are shown, as a user would pick them.
    if (i < 4) checkTopic(entry.key);
  }
  return 0;
}
