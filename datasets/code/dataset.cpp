/*
 * Opens a code's files from a data folder into a DataSet and answers index lookups over it.
 * OpenDataSetFromFolder reads the index, header and data inside ReadWhole, so that an update
 * renaming files under the swap lock yields either all old files or all new ones. In the same read
 * it takes a CodeStamp, which Outdated later compares with a fresh one. TopicTitle, ListChildren
 * and CollectTopicLevels walk section "indice" through child keys "1", "1-1", and so on.
 */
#include "dataset.h"

#include <climits>
#include <string>

#include "catalogue.h"
#include "files.h"
#include "os.h"

namespace qv::datasets {

std::string CodeFilePathInFolder(const std::string& dataFolder, const std::string& baseName,
                                 std::string_view extension) {
  return platform::DataFilePath(dataFolder, baseName + std::string(extension));
}

std::string CodeFilePath(const std::string& appDir, const std::string& baseName, std::string_view extension) {
  return CodeFilePathInFolder(DataFolder(appDir), baseName, extension);
}

void ReadWhole(const std::string& dataFolder, const std::function<void()>& read) {
  const std::string lockPath = platform::os::AsFolder(dataFolder) + std::string(kSwapLockFile);
  // There are at most two attempts. When the lock was not held and the lock file exists after the
  // read, an update may have begun, so `read` runs once more; after the second attempt the
  // function returns either way. `read` must therefore give a full result when run twice.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const platform::os::SharedFileLock lock(lockPath, platform::os::SharedFileLock::Mode::kRead,
                                            kSwapLockWaitMilliseconds);
    read();
    // Without the lock the read is whole only when no update can have begun meanwhile: the
    // first one makes the lock file before it changes anything.
    if (lock.Held() || !platform::os::EntryExists(lockPath)) return;
  }
}

std::string CodeStamp(const std::string& dataFolder, const std::string& baseName) {
  std::string stamp;
  // The stamp joins the identity of each of the four files, each followed by '|', so a change to
  // any one of them changes the whole string.
  for (const std::string_view extension : {".idx", ".hdr", ".dat", ".prc"}) {
    stamp += platform::os::FileIdentity(CodeFilePathInFolder(dataFolder, baseName, extension));
    stamp += '|';
  }
  return stamp;
}

DataSet OpenDataSetFromFolder(const std::string& dataFolder, const std::string& baseName) {
  DataSet dataSet;
  ReadWhole(dataFolder, [&] {
    // Every field is assigned anew inside the lambda, so a second run of ReadWhole replaces the
    // first run's results completely.
    dataSet.indexIni = std::make_unique<platform::IniFile>(CodeFilePathInFolder(dataFolder, baseName, ".idx"));
    // The index is read now, with the rest, and not at its first lookup.
    dataSet.indexIni->ReadString(IndexFile::kSection, "");
    dataSet.headerText = platform::ReadWholeFile(CodeFilePathInFolder(dataFolder, baseName, ".hdr"));
    dataSet.dataText = platform::ReadWholeFile(CodeFilePathInFolder(dataFolder, baseName, ".dat"));
    dataSet.stamp = CodeStamp(dataFolder, baseName);
  });
  // folder and baseName are set only here. A hand-made DataSet keeps an empty folder and is
  // therefore never Outdated.
  dataSet.folder = dataFolder;
  dataSet.baseName = baseName;
  return dataSet;
}

bool Outdated(const DataSet& dataSet) {
  return !dataSet.folder.empty() && CodeStamp(dataSet.folder, dataSet.baseName) != dataSet.stamp;
}

DataSet OpenDataSet(const std::string& appDir, const std::string& baseName) {
  return OpenDataSetFromFolder(DataFolder(appDir), baseName);
}

std::string TopicTitle(const DataSet& dataSet, std::string_view key) {
  // Without an index every title is empty, so ListChildren and CollectTopicLevels find nothing.
  if (!dataSet.indexIni) return {};
  return dataSet.indexIni->ReadString(IndexFile::kSection, key, "");
}

std::vector<std::string> ListChildren(const DataSet& dataSet, std::string_view prefix) {
  std::vector<std::string> titles;
  // Children are numbered 1, 2, ... up to the first missing title, so a gap ends the list. n is a
  // long long so that ++n cannot overflow at INT_MAX.
  for (long long n = 1; n <= INT_MAX; ++n) {
    std::string title = TopicTitle(dataSet, IndexFile::ChildKey(prefix, n));
    if (title.empty()) break;
    titles.push_back(std::move(title));
  }
  return titles;
}

// Each level lists the children of the previous level's first child. For prefix "2" (depth 1),
// where "2-1" and "2-1-1" exist but "2-1-1-1" does not, the levels hold the children of "2" and of
// "2-1", and levelCount is 3.
TopicLevels CollectTopicLevels(const DataSet& dataSet, std::string_view prefix) {
  std::string key(StripControls(prefix));
  const int depth = KeyDepth(key);
  TopicLevels result;
  for (int level = depth + 1; level <= kMaxLevels; ++level) {
    if (TopicTitle(dataSet, IndexFile::ChildKey(key, 1)).empty()) break;
    result.levels.push_back(ListChildren(dataSet, key));
    key = IndexFile::ChildKey(key, 1);
  }
  result.levelCount = depth + static_cast<int>(result.levels.size());
  return result;
}

}  // namespace qv::datasets
