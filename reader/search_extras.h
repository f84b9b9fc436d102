#pragma once

#include <QString>
#include <QStringList>

namespace qv::reader {

// Hits a word search lists in list 1 after the topics it found, from outside the codes (the
// person's notes). Each search asks once; the window hands it the choices of its rows.
class SearchExtras {
 public:
  virtual ~SearchExtras() = default;

  // Looks for the word as typed; the rows to add after the topics, heading first, none when
  // there is nothing to add. What an earlier search listed is forgotten.
  virtual QStringList Find(const QString& typed) = 0;
  // Those rows are in list 1 from row `first` on.
  virtual void Listed(int first) = 0;
  // Row `row` of list 1 is one of them.
  virtual bool Owns(int row) const = 0;
  virtual void Choose(int row) = 0;
  // The search's rows left list 1.
  virtual void End() = 0;
};

}  // namespace qv::reader
