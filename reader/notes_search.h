#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "notes_store.h"
#include "search_extras.h"

class QCheckBox;

namespace qv::reader {

class NotesRoom;
class ReadingSession;
class TformLeis;

// The heading of the notes' hits in the results ("Anotações — 3 notas").
QString NotesHeading(int count);
// A note's row: "Código Penal, Art. 121 — ver Súmula 231…", the note's first words on one line.
QString NoteHitLine(const notes::NoteHit& hit);

// "Procurar também nas anotações": the find dialog's box that adds the person's notes to a word
// search, of the open code or of every code. Their hits follow the topics in list 1 under their
// heading; choosing one opens its article, in whatever code, as the marked articles' list does.
class NotesSearch : public SearchExtras {
 public:
  NotesSearch(TformLeis& window, ReadingSession& session, NotesRoom& notes);

  QCheckBox* Box() const { return box_; }
  const std::vector<notes::NoteHit>& Hits() const { return hits_; }

  QStringList Find(const QString& typed) override;
  void Listed(int first) override;
  bool Owns(int row) const override;
  void Choose(int row) override;
  void End() override;

 private:
  TformLeis& window_;
  ReadingSession& session_;
  NotesRoom& notes_;
  QCheckBox* box_;
  std::vector<notes::NoteHit> hits_;
  int first_ = -1;  // list 1's row of the heading; -1 while none is listed
};

}  // namespace qv::reader
