/*
 * Lets the find dialog also search the person's notes when its added option is ticked. Find clears
 * the previous result and asks the store for notes matching the trimmed word. It returns a heading
 * row and then one indented row per hit. Listed records the row where that block starts in the
 * shared result list. Owns and Choose rely on that row, so Listed must follow each Find.
 */
#include "notes_search.h"

#include <QCheckBox>

#include "combo_box.h"
#include "find_dialog.h"
#include "main_window.h"
#include "notes_room.h"
#include "reading_commands.h"
#include "reading_session.h"

namespace qv::reader {

namespace {

// Enough of a note to tell it from the others in a list as wide as the window.
constexpr qsizetype kPreviewLength = 60;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// Collapses whitespace, then cuts at the last space at or before position 60. If that space is
// before 30, or there is none, it cuts at 60. Example: a 100-character note whose last early space
// is at 20 becomes its first 60 characters plus an ellipsis.
QString Preview(const std::string& text) {
  QString words = FromUtf8(text).simplified();
  if (words.size() <= kPreviewLength) return words;
  qsizetype cut = words.lastIndexOf(QLatin1Char(' '), kPreviewLength);
  if (cut < kPreviewLength / 2) cut = kPreviewLength;
  return words.left(cut).trimmed() + QStringLiteral("\u2026");
}

}  // namespace

QString NotesHeading(int count) {
  return QStringLiteral("Anotações \u2014 ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" nota") : QStringLiteral(" notas"));
}

QString NoteHitLine(const notes::NoteHit& hit) {
  return ShortCodeName(FromUtf8(hit.article.code.law)) + QStringLiteral(", ") + FromUtf8(hit.article.ShownLabel()) +
         QStringLiteral(" \u2014 ") + Preview(hit.note.text);
}

NotesSearch::NotesSearch(TformLeis& window, ReadingSession& session, NotesRoom& notes)
    : window_(window), session_(session), notes_(notes) {
  box_ = window_.FindDialog->AddOption(QStringLiteral("Procurar também nas &anotações"));
}

QStringList NotesSearch::Find(const QString& typed) {
  End();
  hits_.clear();
  const QString word = typed.trimmed();
  if (!box_->isChecked() || word.isEmpty()) return {};
  hits_ = notes_.Store().SearchNotes(word.toStdString());
  if (hits_.empty()) return {};
  QStringList rows;
  rows.append(NotesHeading(static_cast<int>(hits_.size())));
  // Indented under their heading, as the topics of a code in the search over every code.
  for (const notes::NoteHit& hit : hits_) rows.append(QStringLiteral("    ") + NoteHitLine(hit));
  return rows;
}

// `first` is the heading's row. With no hits it becomes -1, so Owns rejects every row.
void NotesSearch::Listed(int first) { first_ = hits_.empty() ? -1 : first; }

bool NotesSearch::Owns(int row) const {
  // The block is the heading plus one row per hit, so the last hit sits at first_ + size, hence
  // `<=`.
  return first_ >= 0 && row >= first_ && row <= first_ + static_cast<int>(hits_.size());
}

void NotesSearch::End() { first_ = -1; }

void NotesSearch::Choose(int row) {
  // The heading opens nothing: the notes may be of codes far apart.
  if (!Owns(row) || row == first_) return;
  // The row just below the heading is hit 0.
  const notes::ArticleRef article = hits_[static_cast<std::size_t>(row - first_ - 1)].article;
  if (notes_.OpenArticle(article)) return;
  const QString code = ShortCodeName(FromUtf8(article.code.law));
  // An installed code of the law means the article left it. Without one, the law itself is
  // missing.
  const QString message = !notes_.CodesOf(article).empty()
                              ? QStringLiteral("O artigo %1 não existe mais em %2.").arg(FromUtf8(article.label), code)
                              : QStringLiteral("%1 não está entre os códigos instalados.").arg(code);
  if (notes_.Tell) notes_.Tell(message);
}

}  // namespace qv::reader
