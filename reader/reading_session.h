#pragma once

// What the reader is reading, apart from any window: the codes at hand, the open code and topic,
// the results of the last search and the history of places shown. No Qt here, so that the
// decisions about places can be tested without widgets.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "article_lookup.h"
#include "catalogue.h"
#include "dataset.h"
#include "profile.h"
#include "topic_history.h"

namespace qv::reader {

class ReadingSession {
 public:
  static constexpr int kTopicLevels = 31;

  // `tempDir` is the running copy's private temporary folder (ending in '/', or empty when it
  // could not be made).
  explicit ReadingSession(std::string tempDir);

  // `appDir` and `dataDir` end in '/'; an empty `dataDir` stands for appDir + "dados/".
  void SetFolders(const std::string& appDir, const std::string& dataDir);
  const std::string& AppDir() const { return appDir_; }
  const std::string& DataDir() const { return dataDir_; }
  const std::string& TempDir() const { return tempDir_; }
  // Path of one of the temporary files inside the private temporary folder; empty without one.
  std::string TempFilePath(const char* name) const;

  // Takes the base names of the first codes of the catalogue; the number taken.
  int SetCodes(const std::vector<datasets::CodeEntry>& entries);
  const std::array<std::string, kTopicLevels>& CodeFiles() const { return codeFiles_; }
  int CodeCount() const { return codeCount_; }

  // Opens code `index` in the tree state: the results of a search before are dropped, their
  // file removed.
  void OpenCode(int index);
  int CurrentCode() const { return currentCode_; }
  const datasets::DataSet& Data() const { return dataSet_; }
  // The title of topic `key` of the open code, Windows-1252.
  std::string TopicTitle(const std::string& key) const;

  int LevelCount() const { return levelCount_; }
  void SetLevelCount(int count) { levelCount_ = count; }
  const std::string& CurrentKey() const { return currentKey_; }
  // The topic `key` is on the screen; recorded in the history unless recording is paused.
  // `typedWord` (UTF-8) and `resultEntry` tell the place when it came from the results.
  void TopicShown(const std::string& key, const std::string& typedWord, int resultEntry);

  // The word search: its mode, and its results, kept in "~temp.ini" of the temporary folder.
  bool SearchMode() const { return searchMode_; }
  void SetSearchMode(bool on) { searchMode_ = on; }
  bool HoldsResults() const { return results_ != nullptr; }
  bool ShowsResults() const { return searchMode_ && results_ != nullptr; }
  // A new, empty results file; false when it cannot be made.
  bool StartResults();
  bool WriteResult(int number, const std::string& key);
  std::string ResultKey(int number) const;
  // Lets the results go; with `removeFile` their file goes too.
  void DropResults(bool removeFile);
  // The amendment notes are left out of the topics shown.
  bool HideNotes() const { return hideNotes_; }
  void SetHideNotes(bool on) { hideNotes_ = on; }

  // The topics shown come from the search over every code (whose results the window keeps).
  bool AllCodesResults() const { return allCodesResults_; }
  void SetAllCodesResults(bool on) { allCodesResults_ = on; }
  // Takes the results file at `path` as the results at hand.
  void HoldResults(const std::string& path);

  // The place on the screen, as the history keeps it.
  TopicPlace Place(const std::string& typedWord, int resultEntry) const;
  TopicHistory& History() { return history_; }
  const TopicHistory& History() const { return history_; }
  // The history begins anew at `place`.
  void RestartHistory(const TopicPlace& place);

  // While one lives, topics shown are not recorded: the way to a place of the history, or the
  // steps of opening a place, are no steps of their own.
  class RecordingPause {
   public:
    explicit RecordingPause(ReadingSession& session) : session_(session) { ++session_.recordPaused_; }
    ~RecordingPause() { --session_.recordPaused_; }
    RecordingPause(const RecordingPause&) = delete;
    RecordingPause& operator=(const RecordingPause&) = delete;

   private:
    ReadingSession& session_;
  };

  // The place decisions.
  // The results at hand serve to show `place` again when they are of its code and word.
  bool ResultsServe(const TopicPlace& place, const std::string& typedWord) const;
  // The code to open for a remembered place (base name `code`, topic `key`); nothing when the
  // place is the one shown, or when the code or its topic no longer exists.
  std::optional<int> CodeToRestore(const std::string& code, const std::string& key) const;
  // The codes where an article is looked for: the open one, then the other volumes of its law.
  std::vector<int> ArticleVolumes() const;
  // The key of the article labelled `label1252` in code `code` (as Ctrl+G reads it: "54",
  // "ADCT 54"); empty when it has none. With `heading1252`, only in the part of that top-level
  // title (ArticleTable::PartHeaded).
  std::string ArticleKey(int code, const std::string& label1252, const std::string* heading1252 = nullptr) const;
  // The part of the open code the topic `key` stands in (datasets::ArticleTable::PartOf,
  // Windows-1252); empty for the body. The code's article table is made once per opening.
  std::string ArticlePart(const std::string& key) const;

 private:
  mutable std::unique_ptr<datasets::ArticleTable> articles_;  // of the open code, made on first use
  std::string appDir_;
  std::string dataDir_;
  std::string tempDir_;
  std::array<std::string, kTopicLevels> codeFiles_;  // base names of the usable codes
  int codeCount_ = 0;
  int currentCode_ = 0;
  datasets::DataSet dataSet_;
  int levelCount_ = 0;
  std::string currentKey_;
  bool searchMode_ = false;
  bool allCodesResults_ = false;
  bool hideNotes_ = false;
  std::unique_ptr<platform::IniFile> results_;
  TopicHistory history_;
  int recordPaused_ = 0;
};

// The positions of a key's components ("2-10" gives 2 and 10); a component beyond the range
// of int reads as 0, which no list holds.
std::vector<int> KeyPositions(const std::string& key);

}  // namespace qv::reader
