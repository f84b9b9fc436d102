#include "search_flow.h"

#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include "ansi.h"
#include "application.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "main_window.h"
#include "message_box.h"
#include "search.h"
#include "search_extras.h"
#include "status.h"
#include "topic_selector.h"

namespace qv::reader {

// What a scan leaves: its end, and list 1 as it stood, to put back if the results could not be
// written.
struct SearchFlow::Scan {
  datasets::CodeSearch search;
  bool writeFailed = false;
  QStringList treeItems;
  int treeIndex = -1;
};

SearchFlow::SearchFlow(TformLeis& window, ReadingSession& session, TopicSelector& selector)
    : window_(window), session_(session), selector_(selector) {}

void SearchFlow::ButtonClick() {
  session_.SetSearchMode(!session_.SearchMode());
  if (session_.SearchMode()) {
    if (!window_.FindDialog->Execute()) session_.SetSearchMode(false);
    return;
  }
  window_.comboCodigosChange(window_.comboCodigos);
  LeaveCaptions();
}

void SearchFlow::Cancelled() {
  // The button's caption and its next press agree again.
  if (!session_.HoldsResults()) session_.SetSearchMode(false);
}

std::string SearchFlow::Word() const {
  // A character the code page cannot hold stands in no data text: such a word finds nothing.
  if (!platform::Utf8To1252(window_.FindDialog->FindText().toStdString())) return {};
  return window_.FindDialog->FindText1252();
}

void SearchFlow::Find() {
  // An update may replace the code again between the look and the read; a few tries, then the
  // search reads what the last one left.
  for (int tries = 0; tries < 3 && ReopenCode && datasets::Outdated(session_.Data()); ++tries) ReopenCode();
  session_.SetSearchMode(true);
  window_.buttonProcurar->setText(kCaptionExibir);
  window_.SetTitleLine(window_.comboCodigos->currentText() + QStringLiteral(" - Procura por: \"") +
                       window_.FindDialog->FindText() + QStringLiteral("\""));
  window_.FindDialog->CloseDialog();

  const QStringList extra = Extras != nullptr ? Extras->Find(window_.FindDialog->FindText()) : QStringList();
  Scan scan = Run(Word());
  for (int tries = 0; tries < 3 && ReopenCode && scan.search.end == datasets::CodeSearchEnd::kReplaced; ++tries) {
    ReopenCode();
    session_.SetSearchMode(true);
    scan = Run(Word());
  }
  if (scan.search.end == datasets::CodeSearchEnd::kUnreadable ||
      scan.search.end == datasets::CodeSearchEnd::kReplaced) {
    EndFailed(QStringLiteral("Erro na leitura do texto de procura."));
    return;
  }
  if (scan.search.end == datasets::CodeSearchEnd::kStopped) {
    EndFailed(QStringLiteral("Erro na gravação dos resultados da procura."));
    return;
  }
  vcl::ComboBox* list = selector_.ResultsList();
  list->setUpdatesEnabled(true);
  if (formStatus != nullptr) formStatus->hide();
  window_.setEnabled(true);

  if (scan.writeFailed) {
    list->clear();
    list->addItems(scan.treeItems);
    list->setCurrentIndex(scan.treeIndex);
    EndFailed(QStringLiteral("Erro na gravação dos resultados da procura."));
    return;
  }
  if (!scan.search.results.empty() || !extra.isEmpty()) {
    // Without a topic found the list still holds the tree.
    if (scan.search.results.empty()) list->clear();
    if (Extras != nullptr) Extras->Listed(list->count());
    list->addItems(extra);
    selector_.ShowResultsList();
    list->setCurrentIndex(0);
    if (!scan.search.results.empty()) window_.TopicComboChange(list);
    return;
  }
  session_.DropResults(false);
  vcl::ErrorBox(&window_, QStringLiteral("Palavra não encontrada"));
  LeaveCaptions();
}

SearchFlow::Scan SearchFlow::Run(const std::string& word) {
  Scan scan;
  vcl::ComboBox* list = selector_.ResultsList();
  QProgressBar* bar = formStatus != nullptr ? formStatus->Status : nullptr;
  datasets::CodeSearchCalls calls;
  calls.ready = [&](int lineCount) {
    if (!session_.StartResults()) return false;
    if (bar != nullptr) {
      bar->setValue(0);
      if (lineCount > 0) bar->setMaximum(lineCount - 1);
    }
    window_.setEnabled(false);
    if (formStatus != nullptr) formStatus->show();
    // The list is refilled out of sight; only the bar is repainted while the scan runs.
    list->setUpdatesEnabled(false);
    return true;
  };
  calls.progress = [bar, &scan](int line) {
    if (scan.writeFailed) return;
    if (bar != nullptr) bar->setValue(line);
    vcl::ProcessMessages();
  };
  calls.entry = [&](const datasets::SearchEntry& entry) {
    if (scan.writeFailed) return;
    if (entry.number == 1) {
      for (int i = 0; i < list->count(); ++i) scan.treeItems.append(list->itemText(i));
      scan.treeIndex = list->currentIndex();
      list->clear();
    }
    if (!session_.WriteResult(entry.number, entry.key)) {
      scan.writeFailed = true;
      return;
    }
    list->addItem(QString::fromStdString(platform::Utf8From1252(entry.title)));
  };
  const std::string path =
      datasets::CodeFilePathInFolder(session_.DataDir(), session_.CodeFiles()[session_.CurrentCode()], ".prc");
  scan.search = datasets::SearchCode(path, word, session_.Data(), calls);
  return scan;
}

void SearchFlow::EndFailed(const QString& message) {
  session_.DropResults(true);
  vcl::ErrorBox(&window_, message);
  LeaveCaptions();
}

void SearchFlow::LeaveCaptions() {
  session_.SetSearchMode(false);
  if (Extras != nullptr) Extras->End();
  window_.buttonProcurar->setText(kCaptionProcurar);
  window_.SetTitleLine(window_.comboCodigos->currentText() + kTitleTree);
}

}  // namespace qv::reader
