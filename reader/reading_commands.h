#pragma once

#include <QString>
#include <functional>
#include <string>

#include "reading_session.h"

namespace qv::reader {

class TformLeis;
class TopicSelector;
class TopicView;

// The code's short name, as a reference cites it: the display name up to " (" or " —".
QString ShortCodeName(const QString& displayName);

// The commands that move the reading or take from it: back and forward through the history, go
// to an article, copy with the reference.
class ReadingCommands {
 public:
  ReadingCommands(TformLeis& window, ReadingSession& session, TopicSelector& selector, TopicView& view);

  // Opens the article `typed` of the current code (or of another volume of its law) as a choice
  // in the lists would; the message to show when it cannot, empty when it did.
  QString GoToArticle(const QString& typed);
  void GoBack();
  void GoForward();
  // Opens topic `key` of code `code` through the lists, as if chosen there; false when the code
  // has no such topic.
  bool OpenTreeTopic(int code, const std::string& key);
  // The place on the screen, as the history keeps it.
  TopicPlace CurrentPlace() const;

  // The selected text (the whole topic without a selection) and its reference on a line of its
  // own, as the clipboard receives it.
  QString TextWithReference() const;
  void CopyWithReference();

  // Shows a place that came from the search over every code.
  std::function<void(const TopicPlace& place)> ShowAllCodesPlace;
  // What to add when a typed article is not in the open code (the person's notes kept on it
  // elsewhere); empty when nothing. Takes the typed label in Windows-1252.
  std::function<QString(const std::string& typed1252)> AboutMissingArticle;

 private:
  void ShowPlace(const TopicPlace& place);
  // Shows entry `place.resultEntry` of a search for `place.searchWord`, searching anew unless the
  // results at hand serve.
  void ShowFoundPlace(const TopicPlace& place);

  TformLeis& window_;
  ReadingSession& session_;
  TopicSelector& selector_;
  TopicView& view_;
};

}  // namespace qv::reader
