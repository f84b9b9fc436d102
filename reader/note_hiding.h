#pragma once

#include <QString>

#include "reading_session.h"

namespace qv::reader {

class TformLeis;
class TopicView;

// "Ocultar notas de alteração": the topics shown without their amendment notes, a decoration of
// the topic view. The search's hits that fall only in the notes left out are told at the end
// of the title line.
class NoteHiding {
 public:
  NoteHiding(TformLeis& window, ReadingSession& session, TopicView& view);

  // The places of the search's word in the notes left out of the topic shown.
  int HiddenHits() const { return hiddenHits_; }
  // The topic is in the view: the title line says what its hidden notes hold.
  void Shown();

 private:
  TformLeis& window_;
  ReadingSession& session_;
  int hiddenHits_ = 0;
  QString said_;  // what the title line was given at its end
};

// What the title line says of `count` hits in hidden notes; empty for none.
QString HiddenHitsStatus(int count);

}  // namespace qv::reader
