#pragma once

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QString>
#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogue.h"
#include "reading_session.h"
#include "reference_resolver.h"

class QKeyEvent;

namespace qv::vcl {
class TRichEdit;
}  // namespace qv::vcl

namespace qv::reader {

class ReadingCommands;

// The references of the topic shown, as links. They are found in the view's text the first time
// a topic is shown and kept for it, and laid over the rendered document (an underline, the colour left
// as it is, so a search's green hits stay in sight), again after a zoom; the engine's document,
// the staging file and the data are not touched. A click on a link opens its target as Ctrl+G
// would, as one step of the history; hovering shows the pointer hand and where it leads. A
// reference whose target is not at hand (a law outside the library, an article not found) stays
// plain text with a tooltip that says so.
//
// By keyboard, Ctrl+Tab and Ctrl+Shift+Tab in the view choose the next or the previous link
// (selected, so that it shows and scrolls into sight) and Enter follows the chosen one as a click
// would. Tab itself keeps passing to the window's next control: a long article would otherwise
// stand dozens of stops between the text and the lists.
class ReferenceLinks : public QObject {
 public:
  struct Link {
    int begin = 0;  // the view's character positions: [begin, end)
    int end = 0;
    datasets::ReferenceTarget target;
    int code = -1;    // the code of the list of codes to open, -1 when nothing opens
    std::string key;  // the topic to open in it
    QString written;  // the words as the text has them
    mutable std::optional<QString> toolTip;
    bool Followed() const { return code >= 0; }
  };

  ReferenceLinks(ReadingSession& session, ReadingCommands& commands, vcl::TRichEdit* view);
  ~ReferenceLinks() override;

  // The library the references resolve in: the data folder (ending in '/') and its codes, in
  // the order of the list of codes. The resolver keeps each code's articles once read, so this
  // is said again whenever the library's files change (an update, a law added): what was read
  // of the old files is dropped and the text shown is read anew.
  void SetLibrary(const std::string& dataFolder, const std::vector<datasets::CodeEntry>& codes);

  // The topic the view is rendering (its key; empty when it shows no topic). The references of
  // a topic are found once and kept, with the amendment notes shown and hidden apart: a zoom, a
  // search's hits, a highlight or a step of the history shows the same text again.
  std::function<std::string()> ShownTopic;

  // The references of the text shown, in text order.
  const std::vector<Link>& Links() const { return links_; }
  // How many texts the references were looked for in so far.
  int Searches() const { return searches_; }
  // The reference under a point of the view's viewport; nullptr when there is none.
  const Link* LinkAt(const QPoint& viewportPoint) const;
  QString ToolTip(const Link& link) const;
  // Opens where `link` leads as Ctrl+G opens an article; false when it leads nowhere.
  bool Follow(const Link& link);
  // The link chosen by keyboard: the one the view's selection covers exactly; nullptr when none.
  const Link* ChosenLink() const;
  // Chooses the link that follows the selection or the cursor (`forward`) or precedes it,
  // round from the last to the first; false when the text has none that leads somewhere.
  bool ChooseNext(bool forward);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Rendered();
  std::vector<Link> Find(const std::string& text);
  void Mark();
  void SetHand(bool hand);
  bool KeyPressed(const QKeyEvent& key);

  ReadingSession& session_;
  ReadingCommands& commands_;
  vcl::TRichEdit* view_;
  std::string folder_;
  std::unique_ptr<datasets::ReferenceResolver> resolver_;
  // The links of each topic shown since the library was last set.
  struct TopicId {
    int code = -1;
    std::string key;
    bool notesHidden = false;
    friend auto operator<=>(const TopicId&, const TopicId&) = default;
  };
  std::map<TopicId, std::vector<Link>> found_;
  TopicId shown_;  // whose links `links_` holds
  std::vector<Link> links_;
  int searches_ = 0;
  int hovered_ = -1;  // the link under the mouse
  bool hand_ = false;
  QCursor normalCursor_;
  std::optional<QPoint> pressedAt_;
};

}  // namespace qv::reader
