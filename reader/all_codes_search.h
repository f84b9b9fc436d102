#pragma once

#include <QString>
#include <atomic>
#include <string>
#include <vector>

#include "reading_session.h"

namespace qv::reader {

class SearchExtras;
class TformLeis;
class TopicSelector;
class TopicView;

// The word search over every code of the catalogue: the progress window goes over the codes,
// Esc ends the search, and list 1 holds the found topics grouped by code, each group under a
// heading with its count. Choosing a topic opens its code there with the word marked.
class AllCodesSearch {
 public:
  AllCodesSearch(TformLeis& window, ReadingSession& session, TopicSelector& selector, TopicView& view);

  // One line of list 1: a heading (empty key), a found topic of `code`, or the line that says
  // `code` could not be searched (its search text unreadable).
  struct Row {
    int code = 0;
    std::string key;
    bool unsearched = false;
  };

  // Searches every code for the find dialog's word.
  void Find();
  // List 1 holds this search's results.
  bool Active() const { return active_; }
  const std::vector<Row>& Rows() const { return rows_; }
  const std::string& Word() const { return word_; }
  // Opens the topic of line `index` of list 1; a heading opens the first topic under it.
  void Choose(int index);
  // Shows a place of the history that came from these results, searching again when the
  // results at hand are of another word.
  void ShowPlace(const TopicPlace& place);
  // The results let go; the lists are the caller's to refill.
  void End();

  // Hits from outside the codes, listed after theirs; none when null.
  SearchExtras* Extras = nullptr;

 private:
  TformLeis& window_;
  ReadingSession& session_;
  TopicSelector& selector_;
  TopicView& view_;
  std::vector<Row> rows_;
  std::string word_;
  QString typed_;
  bool active_ = false;
  std::atomic<bool> cancel_{false};
};

// The heading of a code's group in the results ("Código Penal — 12 tópicos").
QString CodeHeading(const QString& codeName, int count);
// The line of a code whose search text could not be read ("Não foi possível procurar em …").
QString UnsearchedLine(const QString& codeName);

}  // namespace qv::reader
