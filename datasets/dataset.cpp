/*
 * Opens a code's files in a data folder and answers questions about its topic keys. The index file
 * stays open as a profile for lookups, while the header and data files are read whole into the
 * DataSet. TopicTitle reads a key's title from section "indice" and gives "" when no index is
 * open. ListChildren and CollectTopicLevels build only on TopicTitle and ChildKey, probing keys
 * until a title comes back empty, so an empty result ends every walk. The other helpers compose
 * keys, check them, count their components and group the digits of numbers.
 */
#include "datasets/dataset.h"

#include <climits>
#include <string>

#include "datasets/catalogue.h"
#include "platform/files.h"

namespace qv::datasets {

namespace {

// Bytes 0 to 32 are dropped from both ends, so spaces, tabs and line breaks go: "  1-2\r\n" gives
// "1-2".
std::string_view StripControls(std::string_view key) {
  while (!key.empty() && static_cast<unsigned char>(key.front()) <= 32) key.remove_prefix(1);
  while (!key.empty() && static_cast<unsigned char>(key.back()) <= 32) key.remove_suffix(1);
  return key;
}

}  // namespace

std::string CodeFilePathInFolder(const std::string& dataFolder, const std::string& baseName,
                                 std::string_view extension) {
  // The extension joins the base name before the folder does: "penal" and ".idx" name the file
  // "penal.idx" inside dataFolder.
  return platform::DataFilePath(dataFolder, baseName + std::string(extension));
}

std::string CodeFilePath(const std::string& appDir, const std::string& baseName, std::string_view extension) {
  return CodeFilePathInFolder(DataFolder(appDir), baseName, extension);
}

DataSet OpenDataSetFromFolder(const std::string& dataFolder, const std::string& baseName) {
  DataSet dataSet;
  dataSet.indexIni = std::make_unique<platform::IniFile>(CodeFilePathInFolder(dataFolder, baseName, ".idx"));
  dataSet.headerText = platform::ReadWholeFile(CodeFilePathInFolder(dataFolder, baseName, ".hdr"));
  dataSet.dataText = platform::ReadWholeFile(CodeFilePathInFolder(dataFolder, baseName, ".dat"));
  return dataSet;
}

DataSet OpenDataSet(const std::string& appDir, const std::string& baseName) {
  return OpenDataSetFromFolder(DataFolder(appDir), baseName);
}

std::string TopicTitle(const DataSet& dataSet, std::string_view key) {
  if (!dataSet.indexIni) return {};
  return dataSet.indexIni->ReadString("indice", key, "");
}

std::string ChildKey(std::string_view prefix, long long n) {
  if (prefix.empty()) return std::to_string(n);
  std::string key(prefix);
  key += '-';
  key += std::to_string(n);
  return key;
}

// A key has one more component than dashes: "1-3-2" has depth 3, and a blank key has depth 0.
int KeyDepth(std::string_view key) {
  key = StripControls(key);
  if (key.empty()) return 0;
  return CountChar('-', key) + 1;
}

std::vector<std::string> ListChildren(const DataSet& dataSet, std::string_view prefix) {
  std::vector<std::string> titles;
  // Children are probed from 1 upward and the first number without a title ends the list, so with
  // child 3 missing a child 4 is never listed.
  for (long long n = 1; n <= INT_MAX; ++n) {
    std::string title = TopicTitle(dataSet, ChildKey(prefix, n));
    if (title.empty()) break;
    titles.push_back(std::move(title));
  }
  return titles;
}

TopicLevels CollectTopicLevels(const DataSet& dataSet, std::string_view prefix) {
  std::string key(StripControls(prefix));
  const int depth = KeyDepth(key);
  TopicLevels result;
  // Each turn lists the children of `key` and then steps to its first child: from "2" it lists
  // "2-n", then "2-1-n", until a first child has no title or kMaxLevels is reached.
  for (int level = depth + 1; level <= kMaxLevels; ++level) {
    if (TopicTitle(dataSet, ChildKey(key, 1)).empty()) break;
    result.levels.push_back(ListChildren(dataSet, key));
    key = ChildKey(key, 1);
  }
  // Prefix "2" (depth 1) with two levels found below it gives levelCount 3.
  result.levelCount = depth + static_cast<int>(result.levels.size());
  return result;
}

std::string ComposeKey(std::span<const int> positions) {
  std::string key;
  for (const int position : positions) {
    if (!key.empty()) key += '-';
    key += std::to_string(position);
  }
  return key;
}

bool IsTopicKey(std::string_view key) {
  bool atStart = true;  // of a component
  for (const char c : key) {
    if (c == '-') {
      if (atStart) return false;
      atStart = true;
    } else if (c >= '0' && c <= '9') {
      if (atStart && c == '0') return false;
      atStart = false;
    } else {
      return false;
    }
  }
  // Traces: "12-3" is true; "" is false because atStart never clears; "1--2", "01" and "1-" are
  // all false.
  return !atStart;
}

int LastCharPos(char ch, std::string_view s) {
  const std::size_t pos = s.rfind(ch);
  return pos == std::string_view::npos ? 0 : static_cast<int>(pos) + 1;
}

std::string GroupedNumber(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A dot goes before each group of three digits counted from the right: 1234567 gives
    // "1.234.567", 0 gives "0".
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

int CountChar(char ch, std::string_view s) {
  int count = 0;
  for (const char c : s) count += c == ch ? 1 : 0;
  return count;
}

}  // namespace qv::datasets
