#pragma once

#include <functional>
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
  // Where it was opened from, and the stamp of its files then (CodeStamp); empty for a data
  // set made by hand, which is taken as it is.
  std::string folder;
  std::string baseName;
  std::string stamp;
};

// A change of a data folder's codes puts a code's new files in place one rename after another,
// holding this lock file of the folder alone meanwhile; readers share it while they read a
// code's files, so that they get the whole old code or the whole new one. A folder no update
// has written has no such file, and its readers take no lock.
inline constexpr std::string_view kSwapLockFile = ".atualizacao.troca";
// How long either side waits for the other: a change holds the lock for its renames only, a
// reader for the reading of one code.
inline constexpr int kSwapLockWaitMilliseconds = 10000;

// Runs `read` with the files of `dataFolder` (ending in '/') held still: under the folder's swap
// lock, shared. `read` must not take the lock again.
void ReadWhole(const std::string& dataFolder, const std::function<void()>& read);

// What identifies the files of code `baseName` as they stand: it changes whenever an update
// puts any of them in place.
std::string CodeStamp(const std::string& dataFolder, const std::string& baseName);

// The path of a code's file: appDir + "dados/" + base + extension (with the data folder's
// case-insensitive fallback).
std::string CodeFilePath(const std::string& appDir, const std::string& baseName, std::string_view extension);

DataSet OpenDataSet(const std::string& appDir, const std::string& baseName);

// The same two for a data folder given directly (ending in '/').
std::string CodeFilePathInFolder(const std::string& dataFolder, const std::string& baseName,
                                 std::string_view extension);
// Reads the code whole (ReadWhole), its index included, and stamps it.
DataSet OpenDataSetFromFolder(const std::string& dataFolder, const std::string& baseName);
// Whether the files of a data set opened from a folder have been replaced since.
bool Outdated(const DataSet& dataSet);

// The key's title from section "indice"; empty when absent (or when there is no index).
std::string TopicTitle(const DataSet& dataSet, std::string_view key);
std::vector<std::string> ListChildren(const DataSet& dataSet, std::string_view prefix);

struct TopicLevels {
  std::vector<std::vector<std::string>> levels;  // each a non-empty list of titles
  int levelCount = 0;                            // depth of the prefix plus levels collected
};
TopicLevels CollectTopicLevels(const DataSet& dataSet, std::string_view prefix);

}  // namespace qv::datasets
