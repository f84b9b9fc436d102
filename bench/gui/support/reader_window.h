#pragma once

// The main window driven as a person drives it, for the benchmarks that measure whole roads.

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <memory>
#include <string>

#include "catalogue.h"
#include "files.h"
#include "main_window.h"
#include "status.h"
#include "combo_box.h"

namespace qv::bench {

// Answers every message box ("Palavra não encontrada") as soon as it is shown, so that a
// measured loop never waits for a click.
class BoxAnswerer : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        QMetaObject::invokeMethod(box, &QMessageBox::accept, Qt::QueuedConnection);
      }
    }
    return false;
  }
};

// The main window on the codes of appDir + "dados/", shown, with code `code` open, and the
// progress window a search needs.
struct ReaderWindow {
  platform::PrivateTempDir temp;
  std::unique_ptr<reader::TformLeis> window;
  BoxAnswerer answerer;

  explicit ReaderWindow(const std::string& appDir, int code = 0) {
    reader::formStatus = new reader::TformStatus();
    window = std::make_unique<reader::TformLeis>(appDir, temp.Path(), &datasets::LoadCatalogueFromFolder);
    window->show();
    QApplication::processEvents();
    Open(code);
    qApp->installEventFilter(&answerer);
  }
  ~ReaderWindow() {
    qApp->removeEventFilter(&answerer);
    window.reset();
    delete reader::formStatus;
    reader::formStatus = nullptr;
  }
  ReaderWindow(const ReaderWindow&) = delete;
  ReaderWindow& operator=(const ReaderWindow&) = delete;

  // A choice in the list of codes.
  void Open(int code) {
    window->comboCodigos->setCurrentIndex(code);
    window->comboCodigosChange(window->comboCodigos);
    QApplication::processEvents();
  }
  // A person's choice of item `index` in the topic list of `level` (1-based).
  void Choose(int level, int index) {
    vcl::ComboBox* list = List(level);
    list->setCurrentIndex(index);
    emit list->activated(index);
  }
  vcl::ComboBox* List(int level) const { return window->TopicCombos()[level - 1]; }
};

}  // namespace qv::bench
