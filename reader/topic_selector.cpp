#include "topic_selector.h"

#include <QLabel>
#include <QStringList>
#include <algorithm>

#include "ansi.h"
#include "combo_box.h"
#include "panel.h"

namespace qv::reader {

TopicSelector::TopicSelector(ReadingSession& session, vcl::Panel* panel, QLabel* logo, QLabel* logo2)
    : session_(session), panel_(panel), logo_(logo), logo2_(logo2) {}

void TopicSelector::CreateLists(const std::function<void(QObject*)>& onChange, QObject* filter) {
  for (int n = 1; n <= kLevels; ++n) {
    auto* combo = new vcl::ComboBox(panel_);
    combo->setGeometry(184, 25 + 22 * (n - 1), 387, 21);
    combo->SetTag(n);
    combo->clear();
    combo->setCurrentIndex(0);
    combo->OnChange = onChange;
    combo->installEventFilter(filter);
    combo->hide();
    lists_[n - 1] = combo;
  }
}

int TopicSelector::ChosenEntry() const { return lists_[0]->currentIndex() + 1; }

int TopicSelector::LevelOf(QObject* sender) const {
  const auto* changed = qobject_cast<vcl::ComboBox*>(sender);
  return changed != nullptr ? std::clamp(changed->Tag(), 1, kLevels) : 1;
}

void TopicSelector::BuildLevels(const std::string& prefix) {
  const int depth = datasets::KeyDepth(prefix);
  const datasets::TopicLevels collected = datasets::CollectTopicLevels(session_.Data(), prefix);
  const int levelCount = session_.LevelCount();
  // From the top, list 1 goes too: it may hold the found topics of a code whose index has no
  // level at all (levelCount 0), which the search flow shows all the same.
  const int lastInUse = depth == 0 ? std::max(levelCount, 1) : levelCount;
  for (int n = depth + 1; n <= std::min(lastInUse, kLevels); ++n) lists_[n - 1]->hide();
  int n = depth;
  for (const std::vector<std::string>& titles : collected.levels) {
    if (++n > kLevels) break;
    QStringList items;
    items.reserve(static_cast<qsizetype>(titles.size()));
    for (const std::string& title : titles) items.append(QString::fromStdString(platform::Utf8From1252(title)));
    vcl::ComboBox* combo = lists_[n - 1];
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->show();
  }
  const int count = std::min(collected.levelCount, kLevels);
  // Without any level (an index without topic 1) the panel keeps its designed height, which
  // leaves room for the title line and the logos.
  SetLevelHeights(std::max(count, 1));
  session_.SetLevelCount(count);
}

std::string TopicSelector::ChosenKey(int level) {
  std::string key;
  for (int n = 1; n <= level; ++n) key = datasets::ChildKey(key, lists_[n - 1]->currentIndex() + 1);
  BuildLevels(key);
  for (int n = level + 1; n <= session_.LevelCount(); ++n)
    key = datasets::ChildKey(key, lists_[n - 1]->currentIndex() + 1);
  return key;
}

bool TopicSelector::PlaceAt(const std::vector<int>& positions) {
  const int depth = static_cast<int>(positions.size());
  std::string prefix;
  for (int n = 1; n <= depth; ++n) {
    if (n > session_.LevelCount()) return false;
    vcl::ComboBox* combo = lists_[n - 1];
    if (positions[n - 1] < 1 || positions[n - 1] > combo->count()) return false;
    combo->setCurrentIndex(positions[n - 1] - 1);
    prefix = datasets::ChildKey(prefix, positions[n - 1]);
    // The levels below are refilled along first children, as a choice in this list does.
    if (n < depth) BuildLevels(prefix);
  }
  return true;
}

void TopicSelector::ShowResultsList() {
  for (int n = 2; n <= kLevels; ++n) lists_[n - 1]->hide();
  lists_[0]->show();  // hidden still when the code's index has no topic 1
  SetLevelHeights(1);
}

void TopicSelector::SetLevelHeights(int levels) {
  logo_->resize(logo_->width(), 43 + 22 * (levels - 1));
  logo2_->resize(logo2_->width(), logo_->height());
  panel_->resize(panel_->width(), 50 + 22 * (levels - 1));
}

}  // namespace qv::reader
