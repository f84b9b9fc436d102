/*
 * Runs a word search over every code of the session, lists the hits in the selector's results list
 * and opens the chosen one. Find takes the code names from the main window's combo and runs
 * SearchLibrary synchronously with the window disabled; its callback moves the status bar and
 * pumps events. It then builds rows_ in step with the list: a heading per code, that code's
 * topics, a line for each unreadable code, and last any extra hits. Choose maps a list index back
 * through rows_ to a code and key; End drops rows_ and active_.
 */
#include "all_codes_search.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>

#include "ansi.h"
#include "application.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "main_window.h"
#include "message_box.h"
#include "search.h"
#include "search_extras.h"
#include "search_flow.h"
#include "status.h"
#include "topic_selector.h"
#include "topic_view.h"

namespace qv::reader {

namespace {

// Esc anywhere in the program while the codes are scanned asks the search to stop.
class EscapeWatch : public QObject {
 public:
  // Installed on the application object, so it sees key presses for every window while events are
  // pumped during the search; the destructor removes it when the search's scope ends.
  explicit EscapeWatch(std::atomic<bool>& cancel) : cancel_(cancel) { qApp->installEventFilter(this); }
  ~EscapeWatch() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      cancel_ = true;
      // Returning true consumes the Esc, so no widget also acts on it.
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::atomic<bool>& cancel_;
};

}  // namespace

QString UnsearchedLine(const QString& codeName) { return QStringLiteral("Não foi possível procurar em ") + codeName; }

QString CodeHeading(const QString& codeName, int count) {
  return codeName + QStringLiteral(" — ") + QString::number(count) +
         (count == 1 ? QStringLiteral(" tópico") : QStringLiteral(" tópicos"));
}

AllCodesSearch::AllCodesSearch(TformLeis& window, ReadingSession& session, TopicSelector& selector, TopicView& view)
    : window_(window), session_(session), selector_(selector), view_(view) {}

void AllCodesSearch::Find() {
  typed_ = window_.FindDialog->FindText();
  // A character the code page cannot hold stands in no data text: such a word finds nothing.
  word_ = platform::Utf8To1252(typed_.toStdString()) ? window_.FindDialog->FindText1252() : std::string();
  window_.FindDialog->CloseDialog();
  // The previous results are let go before the new search, so rows_ starts empty and Choose turns
  // away every index until the list is rebuilt.
  End();
  session_.DropResults(true);
  session_.SetSearchMode(true);
  window_.buttonProcurar->setText(kCaptionExibir);
  window_.SetTitleLine(QStringLiteral("Todos os códigos - Procura por: \"") + typed_ + QStringLiteral("\""));

  std::vector<datasets::CodeEntry> codes;
  for (int i = 0; i < session_.CodeCount(); ++i) {
    codes.push_back({window_.comboCodigos->itemText(i).toStdString(), session_.CodeFiles()[i]});
  }
  QProgressBar* bar = formStatus != nullptr ? formStatus->Status : nullptr;
  if (bar != nullptr) {
    bar->setValue(0);
    // The callback sets the bar to the index of the code being searched, so the last code (index
    // count-1) fills it; with 5 codes the maximum is 4. std::max keeps an empty catalogue from
    // giving a negative maximum.
    bar->setMaximum(std::max(session_.CodeCount() - 1, 0));
  }
  // ProcessMessages in the callback repaints and delivers Esc while the window is disabled and
  // takes no clicks.
  window_.setEnabled(false);
  if (formStatus != nullptr) formStatus->show();
  cancel_ = false;
  datasets::LibrarySearch found;
  {
    const EscapeWatch watch(cancel_);
    datasets::LibrarySearchCalls calls;
    calls.code = [bar](int code, int) {
      if (bar != nullptr) bar->setValue(code);
      vcl::ProcessMessages();
    };
    calls.cancel = &cancel_;
    found = datasets::SearchLibrary(session_.DataDir(), codes, word_, calls);
  }
  if (formStatus != nullptr) formStatus->hide();
  window_.setEnabled(true);

  // A cancelled search asks Extras for nothing.
  const QStringList extra = Extras != nullptr && !found.cancelled ? Extras->Find(typed_) : QStringList();
  // A code that could not be searched is named: its silence would read as "not there".
  QStringList unsearched;
  for (const int code : found.unreadable) unsearched.append(UnsearchedLine(window_.comboCodigos->itemText(code)));
  // A cancel ends silently, while a search with no hits says so and also names each unsearched
  // code. Either way, search mode is dropped and comboCodigosChange redisplays the current code.
  if (found.cancelled || (found.codes.empty() && extra.isEmpty())) {
    session_.SetSearchMode(false);
    if (!found.cancelled) {
      QStringList message{QStringLiteral("Palavra não encontrada")};
      message.append(unsearched);
      vcl::ErrorBox(&window_, message.join(QLatin1Char('\n')));
    }
    window_.comboCodigosChange(window_.comboCodigos);
    return;
  }

  // The results are written to the list once, out of sight.
  QStringList items;
  for (const datasets::CodeHits& hits : found.codes) {
    items.append(CodeHeading(window_.comboCodigos->itemText(hits.code), static_cast<int>(hits.results.size())));
    // Every line added to items from the code hits gets one entry in rows_, so list index i
    // matches rows_[i]. The extra lines have no rows, and Choose's range check turns them away.
    rows_.push_back({hits.code, {}});
    for (const datasets::SearchEntry& entry : hits.results) {
      items.append(QStringLiteral("    ") + QString::fromStdString(platform::Utf8From1252(entry.title)));
      rows_.push_back({hits.code, entry.key});
    }
  }
  for (std::size_t i = 0; i < found.unreadable.size(); ++i) {
    items.append(unsearched[static_cast<qsizetype>(i)]);
    rows_.push_back({found.unreadable[i], {}, true});
  }
  // items.size() at this point is the list index where the Extras' own lines begin.
  if (Extras != nullptr) Extras->Listed(static_cast<int>(items.size()));
  items.append(extra);
  vcl::ComboBox* list = selector_.ResultsList();
  list->setUpdatesEnabled(false);
  {
    // Signals are blocked so that filling the list does not run its selection handler line by
    // line.
    const QSignalBlocker block(list);
    list->clear();
    list->addItems(items);
  }
  list->setUpdatesEnabled(true);
  active_ = true;
  selector_.ShowResultsList();
  // Index 1 is the first topic under the first heading. When the first row is an unsearched line,
  // no code had hits.
  if (!rows_.empty() && !rows_.front().unsearched) {
    Choose(1);
    return;
  }
  // Only notes found: their heading stands chosen, the topic shown stays.
  const QSignalBlocker block(list);
  // rows_.size() is the index of the first line from Extras, since the lines before it match rows_
  // one to one.
  list->setCurrentIndex(static_cast<int>(rows_.size()));
}

void AllCodesSearch::Choose(int index) {
  if (!active_ || index < 0 || index >= static_cast<int>(rows_.size())) return;
  // The line of a code not searched leads nowhere: the topic shown stays.
  if (rows_[index].unsearched) return;
  // A heading has an empty key, so the next row, its first topic, is opened instead: index 0
  // becomes 1. Unsearched lines also have empty keys, but they returned above.
  if (rows_[index].key.empty() && index + 1 < static_cast<int>(rows_.size())) ++index;
  vcl::ComboBox* list = selector_.ResultsList();
  if (list->currentIndex() != index) {
    const QSignalBlocker block(list);
    list->setCurrentIndex(index);
  }
  const Row& row = rows_[index];
  // comboCodigos is set under a blocker so its change handler does not run again for the code
  // OpenCode has just opened.
  if (row.code != session_.CurrentCode()) {
    session_.OpenCode(row.code);
    const QSignalBlocker block(window_.comboCodigos);
    window_.comboCodigos->setCurrentIndex(row.code);
  }
  session_.SetSearchMode(true);
  session_.SetAllCodesResults(true);
  window_.SetTitleLine(window_.comboCodigos->currentText() + QStringLiteral(" - Procura em todos os códigos por: \"") +
                       typed_ + QStringLiteral("\""));
  view_.Show(row.key, word_);
}

void AllCodesSearch::ShowPlace(const TopicPlace& place) {
  // Searches again when no results are held or they are for another word. resultEntry counts from
  // 1, so entry 3 is list index 2.
  if (!active_ || typed_.toStdString() != place.searchWord) {
    window_.FindDialog->SetFindText(QString::fromStdString(place.searchWord));
    window_.FindDialog->SetAllCodes(true);
    Find();
  }
  Choose(place.resultEntry - 1);
}

void AllCodesSearch::End() {
  // The list keeps its lines; only the mapping to them is dropped.
  active_ = false;
  rows_.clear();
  session_.SetAllCodesResults(false);
}

}  // namespace qv::reader
