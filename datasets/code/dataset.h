#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile.h"
#include "topic_key.h"

namespace qv::datasets {

// Keys of up to this many components can be shown; children are looked for only under
// shorter keys.
inline constexpr int kMaxLevels = 31;

// The opened code.
struct DataSet {
  std::unique_ptr<platform::IniFile> indexIni;  // over base + ".idx"
  std::string headerText;                       // base + ".hdr", read whole
  std::string dataText;                         // base + ".dat", read whole
};

// The path of a code's file: appDir + "dados/" + base + extension (with the data folder's
// case-insensitive fallback).
std::string CodeFilePath(const std::string& appDir, const std::string& baseName, std::string_view extension);

DataSet OpenDataSet(const std::string& appDir, const std::string& baseName);

// The same two for a data folder given directly (ending in '/').
std::string CodeFilePathInFolder(const std::string& dataFolder, const std::string& baseName,
                                 std::string_view extension);
DataSet OpenDataSetFromFolder(const std::string& dataFolder, const std::string& baseName);

// The key's title from section "indice"; empty when absent (or when there is no index).
std::string TopicTitle(const DataSet& dataSet, std::string_view key);
std::vector<std::string> ListChildren(const DataSet& dataSet, std::string_view prefix);

struct TopicLevels {
  std::vector<std::vector<std::string>> levels;  // each a non-empty list of titles
  int levelCount = 0;                            // depth of the prefix plus levels collected
};
TopicLevels CollectTopicLevels(const DataSet& dataSet, std::string_view prefix);

}  // namespace qv::datasets
