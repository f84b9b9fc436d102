/*
 * Turns the person's moves through the reading into the same widget steps a choice in the window
 * would make, so that the lists, the view and the history stay in step. Every opening of a tree
 * topic ends in OpenTreeTopic, which chooses the code in the combo when needed and then places the
 * topic lists; history moves and typed articles go through it, while found places may repeat the
 * search instead. A RecordingPause covers the steps on the way. Copying reads the view's text and
 * adds a reference made of the code's short name and the topic's title.
 */
#include "reading_commands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "ansi.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "main_window.h"
#include "rich_edit.h"
#include "topic_selector.h"
#include "topic_view.h"

namespace qv::reader {

// The cut is made at whichever mark comes first; a mark at position 0 is ignored. Example: "Código
// Civil — Lei (texto)" has " —" at 12 and " (" later, so the result is "Código Civil".
QString ShortCodeName(const QString& displayName) {
  qsizetype end = displayName.size();
  for (const QString& mark : {QStringLiteral(" ("), QStringLiteral(" \u2014")}) {
    const qsizetype at = displayName.indexOf(mark);
    if (at > 0) end = std::min(end, at);
  }
  return displayName.left(end).trimmed();
}

ReadingCommands::ReadingCommands(TformLeis& window, ReadingSession& session, TopicSelector& selector, TopicView& view)
    : window_(window), session_(session), selector_(selector), view_(view) {}

TopicPlace ReadingCommands::CurrentPlace() const {
  return session_.Place(window_.FindDialog->FindText().toStdString(), selector_.ChosenEntry());
}

bool ReadingCommands::OpenTreeTopic(int code, const std::string& key) {
  // A bad code index or a malformed key fails here, before any widget changes.
  if (code < 0 || code >= window_.comboCodigos->count() || !datasets::IsTopicKey(key)) return false;
  const std::vector<int> positions = KeyPositions(key);
  bool placed = false;
  {
    // The pause covers the code change and the list placing; it ends at the closing brace, before
    // the final list change below runs.
    const ReadingSession::RecordingPause pause(session_);
    // The code is chosen again even when it is the current one if search mode is on.
    if (code != session_.CurrentCode() || session_.SearchMode()) {
      window_.comboCodigos->setCurrentIndex(code);
      window_.comboCodigosChange(window_.comboCodigos);
    }
    placed = selector_.PlaceAt(positions);
  }
  // The deepest list placed gets the change: key "2-10" gives positions {2, 10}, so list 1.
  // KeyPositions always yields at least one position, so the index is never negative.
  if (placed) window_.TopicComboChange(selector_.Lists()[positions.size() - 1]);
  return placed;
}

QString ReadingCommands::GoToArticle(const QString& typed) {
  const QString label = typed.trimmed();
  if (label.isEmpty()) return QStringLiteral("Digite o número do artigo.");
  QString named = label;
  // Only the message uses this: a leading "art", "art." or "artigo", in any case, is removed, so
  // "Art. 121" is named "121"; the lookup keeps the whole typed label.
  named.remove(QRegularExpression(QStringLiteral("^art(igo)?\\.?\\s*"), QRegularExpression::CaseInsensitiveOption));
  const QString missing = QStringLiteral("O artigo %1 não existe neste código.").arg(named.isEmpty() ? label : named);
  // A label with characters outside Windows-1252 matches no index, so it gets the missing message
  // at once.
  const std::optional<std::string> label1252 = platform::Utf8To1252(label.toStdString());
  if (!label1252) return missing;
  // The open code comes first, then the other volumes of its law; the first volume where the
  // article opens ends the search.
  for (const int code : session_.ArticleVolumes()) {
    const std::string key = session_.ArticleKey(code, *label1252);
    if (!key.empty() && OpenTreeTopic(code, key)) return {};
  }
  const QString more = AboutMissingArticle ? AboutMissingArticle(*label1252) : QString();
  return more.isEmpty() ? missing : missing + QLatin1Char(' ') + more;
}

void ReadingCommands::ShowPlace(const TopicPlace& place) {
  // The whole showing runs paused, so a move back or forward is not recorded as a new visit.
  const ReadingSession::RecordingPause pause(session_);
  // A place without a search word is a tree place; one from the search over every code goes to the
  // callback when one is set, and any other is shown as a single-code search.
  if (place.searchWord.empty()) {
    OpenTreeTopic(place.code, place.key);
  } else if (place.allCodes && ShowAllCodesPlace) {
    ShowAllCodesPlace(place);
  } else {
    ShowFoundPlace(place);
  }
}

void ReadingCommands::ShowFoundPlace(const TopicPlace& place) {
  // The results at hand serve again; another word or code is searched anew.
  if (!session_.ResultsServe(place, window_.FindDialog->FindText().toStdString())) {
    if (place.code != session_.CurrentCode()) {
      window_.comboCodigos->setCurrentIndex(place.code);
      window_.comboCodigosChange(window_.comboCodigos);
    }
    // The search is repeated as the dialog's button would: the place's word, limited to this code.
    window_.FindDialog->SetFindText(QString::fromStdString(place.searchWord));
    window_.FindDialog->SetAllCodes(false);
    window_.FindDialogFind(window_.FindDialog);
  }
  vcl::ComboBox* list = selector_.ResultsList();
  // resultEntry counts from 1 and the list from 0; an entry out of range leaves the list where the
  // search put it.
  if (session_.ShowsResults() && place.resultEntry >= 1 && place.resultEntry <= list->count()) {
    list->setCurrentIndex(place.resultEntry - 1);
    window_.TopicComboChange(list);
  }
}

void ReadingCommands::GoBack() {
  // At the start of the history Back yields nothing and nothing changes.
  if (const std::optional<TopicPlace> place = session_.History().Back()) ShowPlace(*place);
}

void ReadingCommands::GoForward() {
  if (const std::optional<TopicPlace> place = session_.History().Forward()) ShowPlace(*place);
}

QString ReadingCommands::TextWithReference() const {
  const vcl::TRichEdit* text = view_.View();
  QString copied = text->textCursor().hasSelection() ? text->textCursor().selectedText() : text->toPlainText();
  // Paragraph and line separators become newlines; the trailing ones are dropped so the reference
  // follows the text's last line.
  copied.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  copied.replace(QChar::LineSeparator, QLatin1Char('\n'));
  while (copied.endsWith(QLatin1Char('\n'))) copied.chop(1);
  // The title is stored in Windows-1252. Example result: "texto\n(Código Penal, Art. 121)".
  const QString title = QString::fromStdString(platform::Utf8From1252(session_.TopicTitle(session_.CurrentKey())));
  return copied + QStringLiteral("\n(") + ShortCodeName(window_.comboCodigos->currentText()) + QStringLiteral(", ") +
         title + QStringLiteral(")");
}

void ReadingCommands::CopyWithReference() { QGuiApplication::clipboard()->setText(TextWithReference()); }

}  // namespace qv::reader
