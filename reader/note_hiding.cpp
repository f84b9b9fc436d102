/*
 * Hides amendment notes in each topic the view draws, counting the search word's hits that fell
 * inside them, and appends that count to the window's title line. The decoration runs while the
 * topic is drawn, and Shown must follow it so the title matches the last topic drawn.
 */
#include "note_hiding.h"

#include "amendment_notes.h"
#include "ansi.h"
#include "find_dialog.h"
#include "main_window.h"
#include "topic_view.h"

namespace qv::reader {

QString HiddenHitsStatus(int count) {
  if (count <= 0) return {};
  return QStringLiteral(" — ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" ocorrência em notas ocultas")
                     : QStringLiteral(" ocorrências em notas ocultas"));
}

NoteHiding::NoteHiding(TformLeis& window, ReadingSession& session, TopicView& view)
    : window_(window), session_(session) {
  view.AddDecoration([this](platform::RichText& topic, const std::string&) {
    hiddenHits_ = 0;
    if (!session_.HideNotes()) return;
    std::string word;
    if (session_.SearchMode()) word = platform::Utf8To1252(window_.FindDialog->FindText().toStdString()).value_or("");
    hiddenHits_ = datasets::HideAmendmentNotes(topic, word);
  });
}

void NoteHiding::Shown() {
  QString line = window_.TitleLine();
  // Takes off the suffix added last time first, so calling again for the same topic does not stack
  // a second count.
  if (!said_.isEmpty() && line.endsWith(said_)) line.chop(said_.size());
  said_ = HiddenHitsStatus(hiddenHits_);
  window_.SetTitleLine(line + said_);
}

}  // namespace qv::reader
