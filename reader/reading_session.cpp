/*
 * Keeps the reading state apart from the widgets: the codes' base names, the open data set, the
 * current key, search mode with its results file, and the history. OpenCode drops the per-code
 * state (index, article table, results) before loading the new data set. The results are an
 * IniFile on "~temp.ini" in the private temporary folder: StartResults makes it empty, WriteResult
 * fills it and ResultKey reads it. TopicShown feeds the history unless a RecordingPause lives, and
 * the article lookups read the open code's index or open another code's ".idx" file for the one
 * call.
 */
#include "reading_session.h"

#include <algorithm>
#include <climits>

#include "article_lookup.h"
#include "search.h"
#include "files.h"

namespace qv::reader {

ReadingSession::ReadingSession(std::string tempDir) : tempDir_(std::move(tempDir)) {}

void ReadingSession::SetFolders(const std::string& appDir, const std::string& dataDir) {
  appDir_ = appDir;
  // An empty data folder falls back to the one datasets::DataFolder derives from the application
  // folder.
  dataDir_ = dataDir.empty() ? datasets::DataFolder(appDir) : dataDir;
}

std::string ReadingSession::TempFilePath(const char* name) const {
  if (tempDir_.empty()) return {};
  // The folder ends in '/', so the name is simply appended; an empty result tells callers there is
  // no file to touch.
  return tempDir_ + name;
}

int ReadingSession::SetCodes(const std::vector<datasets::CodeEntry>& entries) {
  // Every slot is cleared, so names from an earlier, longer list do not linger past codeCount_.
  codeFiles_ = {};
  codeCount_ = 0;
  for (const datasets::CodeEntry& entry : entries) {
    // Entries past datasets::kMaxCodes are left out; the number taken is returned.
    if (codeCount_ >= datasets::kMaxCodes) break;
    codeFiles_[codeCount_++] = entry.baseName;  // whole: a cut name would open files that do not exist
  }
  return codeCount_;
}

void ReadingSession::OpenCode(int index) {
  searchMode_ = false;
  // The index is kept within the 31 slots of codeFiles_, so the lookup below stays inside the
  // array.
  currentCode_ = std::clamp(index, 0, kTopicLevels - 1);
  // The index goes first; the article table is built from it and the results belong to the code
  // left, so they go with it.
  dataSet_.indexIni.reset();
  articles_.reset();
  results_.reset();
  const std::string results = TempFilePath("~temp.ini");
  // The file of an earlier search is removed with the results it held.
  if (!results.empty() && platform::FileExists(results)) platform::DeleteFile(results);
  dataSet_ = datasets::OpenDataSetFromFolder(dataDir_, codeFiles_[currentCode_]);
}

std::string ReadingSession::TopicTitle(const std::string& key) const { return datasets::TopicTitle(dataSet_, key); }

void ReadingSession::TopicShown(const std::string& key, const std::string& typedWord, int resultEntry) {
  currentKey_ = key;
  // recordPaused_ counts the living RecordingPause objects, so pauses may nest and recording
  // resumes only when the last one ends.
  if (recordPaused_ == 0) history_.Visit(Place(typedWord, resultEntry));
}

bool ReadingSession::StartResults() {
  const std::string path = TempFilePath("~temp.ini");
  if (!path.empty()) results_ = datasets::ResetResultsFile(path);
  return results_ != nullptr;
}

bool ReadingSession::WriteResult(int number, const std::string& key) {
  // False when no results are held.
  return results_ != nullptr && datasets::WriteResultEntry(*results_, number, key);
}

std::string ReadingSession::ResultKey(int number) const {
  return results_ != nullptr ? datasets::ReadResultEntry(*results_, number) : std::string();
}

void ReadingSession::DropResults(bool removeFile) {
  if (results_ == nullptr) return;
  results_.reset();
  // With removeFile false the file stays on disk; only the handle is let go.
  if (removeFile) platform::DeleteFile(TempFilePath("~temp.ini"));
}

void ReadingSession::HoldResults(const std::string& path) { results_ = std::make_unique<platform::IniFile>(path); }

TopicPlace ReadingSession::Place(const std::string& typedWord, int resultEntry) const {
  // A tree place has a code and key, no word and entry 0. The search fields are filled while
  // results are shown, or while results of the search over every code are, which the window keeps,
  // so results_ may be null then.
  TopicPlace place{currentCode_, currentKey_, {}, 0};
  if (ShowsResults() || (searchMode_ && allCodesResults_)) {
    place.searchWord = typedWord;
    place.resultEntry = resultEntry;
    place.allCodes = allCodesResults_;
  }
  return place;
}

void ReadingSession::RestartHistory(const TopicPlace& place) {
  // The old history is discarded whole; the place becomes its only entry.
  history_ = TopicHistory();
  history_.Visit(place);
}

bool ReadingSession::ResultsServe(const TopicPlace& place, const std::string& typedWord) const {
  // The results must be shown and must be of the place's code and of the word now typed.
  return ShowsResults() && place.code == currentCode_ && typedWord == place.searchWord;
}

std::optional<int> ReadingSession::CodeToRestore(const std::string& code, const std::string& key) const {
  // Codes are matched by base name; the first match decides.
  for (int i = 0; i < codeCount_; ++i) {
    if (codeFiles_[i] != code) continue;
    if (i == currentCode_ && key == currentKey_) return std::nullopt;
    datasets::DataSet index;
    // The code's ".idx" file is opened only for this check, without loading its data set; the
    // topic counts when its key is well formed and has a non-empty title.
    index.indexIni =
        std::make_unique<platform::IniFile>(datasets::CodeFilePathInFolder(dataDir_, codeFiles_[i], ".idx"));
    if (datasets::IsTopicKey(key) && !datasets::TopicTitle(index, key).empty()) return i;
    return std::nullopt;
  }
  return std::nullopt;
}

std::vector<int> ReadingSession::ArticleVolumes() const {
  // Only the first codeCount_ names are passed, so empty slots never count as volumes.
  const std::vector<std::string> names(codeFiles_.begin(), codeFiles_.begin() + codeCount_);
  return datasets::VolumesOf(names, currentCode_);
}

std::string ReadingSession::ArticleKey(int code, const std::string& label1252, const std::string* heading1252) const {
  // Without a heading the plain lookup serves; with one, only the part headed so is searched with
  // the normalized label, and a missing part or an empty label gives an empty key.
  const auto find = [&](const platform::IniFile& index) {
    if (heading1252 == nullptr) return datasets::FindArticle(index, label1252);
    const datasets::ArticleTable table(index);
    const std::string* part = table.PartHeaded(*heading1252);
    const std::string label = datasets::NormalizeTypedArticle(label1252);
    const datasets::ArticleTable::Topic* topic =
        part != nullptr && !label.empty() ? table.FindInPart(*part, label) : nullptr;
    return topic != nullptr ? topic->key : std::string();
  };
  // The open code uses its loaded index; any other code opens its ".idx" file for this call.
  if (code == currentCode_) return dataSet_.indexIni != nullptr ? find(*dataSet_.indexIni) : std::string();
  if (code < 0 || code >= codeCount_) return {};
  return find(platform::IniFile(datasets::CodeFilePathInFolder(dataDir_, codeFiles_[code], ".idx")));
}

std::string ReadingSession::ArticlePart(const std::string& key) const {
  if (dataSet_.indexIni == nullptr) return {};
  // Built on first use and dropped by OpenCode, so each opening builds it at most once.
  if (!articles_) articles_ = std::make_unique<datasets::ArticleTable>(*dataSet_.indexIni);
  return articles_->PartOf(key);
}

// Splits at '-' and reads each component in decimal: "2-10" gives {2, 10}. The pass at i == size
// closes the last component, so "" gives {0} and "3-" gives {3, 0}.
std::vector<int> KeyPositions(const std::string& key) {
  std::vector<int> positions;
  long long value = 0;
  bool overflow = false;
  for (std::size_t i = 0; i <= key.size(); ++i) {
    if (i == key.size() || key[i] == '-') {
      positions.push_back(overflow ? 0 : static_cast<int>(value));
      value = 0;
      overflow = false;
    } else if (key[i] >= '0' && key[i] <= '9') {
      value = value * 10 + (key[i] - '0');
      // Checking after every digit keeps value within long long; the component is then pushed as 0
      // whatever digits follow.
      if (value > INT_MAX) {
        overflow = true;
        value = 0;
      }
    } else {
      overflow = true;  // not a number: no list holds it
    }
  }
  return positions;
}

}  // namespace qv::reader
