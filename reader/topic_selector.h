#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <string>

#include "reading_session.h"

class QLabel;

namespace qv::vcl {
class ComboBox;
class Panel;
}  // namespace qv::vcl

namespace qv::reader {

// The cascade of topic lists at the top of the main window: list n holds the titles of level n
// under the topics chosen in the lists above it. List 1 also holds the found topics of a search.
class TopicSelector {
 public:
  static constexpr int kLevels = ReadingSession::kTopicLevels;

  // The lists stand on `panel`, between the two logos, whose heights follow theirs.
  TopicSelector(ReadingSession& session, vcl::Panel* panel, QLabel* logo, QLabel* logo2);

  // Makes the lists, hidden and empty; each reports a choice to `onChange`, and `filter` sees
  // their events.
  void CreateLists(const std::function<void(QObject*)>& onChange, QObject* filter);
  const std::array<vcl::ComboBox*, kLevels>& Lists() const { return lists_; }
  vcl::ComboBox* ResultsList() const { return lists_[0]; }
  // The 1-based entry chosen in list 1.
  int ChosenEntry() const;
  // The level (1-based) of the list `sender`; 1 for anything else.
  int LevelOf(QObject* sender) const;

  // Refills the lists below `prefix` along first children and sizes the top panel.
  void BuildLevels(const std::string& prefix);
  // The key of the topic that the lists stand at after a choice in list `level`, the lists below
  // it refilled along first children.
  std::string ChosenKey(int level);
  // Sets the lists at the topic of these 1-based positions, as choices there would; false when
  // the lists hold no such topic.
  bool PlaceAt(const std::vector<int>& positions);
  // Only list 1 in sight, for the found topics.
  void ShowResultsList();
  // Sets the heights of the top panel and the logos for `levels` topic lists.
  void SetLevelHeights(int levels);

 private:
  ReadingSession& session_;
  vcl::Panel* panel_;
  QLabel* logo_;
  QLabel* logo2_;
  std::array<vcl::ComboBox*, kLevels> lists_{};
};

}  // namespace qv::reader
