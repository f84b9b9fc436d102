// Runs the reader's own start-up on the bundled data and saves a picture of each window as it
// stands on the screen (frame included when a window manager draws one): the splash while
// the catalogue loads, the main window, the credits dialog, the progress window, a deep topic,
// the find dialog and the results of a word search.
// Usage: quorvela-snapshots FOLDER
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <utility>

#include "application.h"
#include "combo_box.h"
#include "creditos.h"
#include "files.h"
#include "find_dialog.h"
#include "startup.h"
#include "status.h"

namespace {

QString folder;

void Save(QWidget* window, const QString& name) {
  for (int i = 0; i < 20; ++i) qv::vcl::ProcessMessages();
  window->repaint();
  qv::vcl::ProcessMessages();
  const QRect frame = window->frameGeometry();
  const QPixmap picture = window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  const QString path = folder + "/" + name;
  std::printf("%s: %dx%d (client %dx%d)\n", qPrintable(path), frame.width(), frame.height(), window->width(),
              window->height());
  picture.save(path);
}

void Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Uso: quorvela-snapshots PASTA\n", stderr);
    return 2;
  }
  QApplication app(argc, argv);
  folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);
  const qv::platform::PrivateTempDir tempDir;

  qv::reader::StartUpOptions options;
  options.tempDir = tempDir.Path();
  options.loadCatalogue = [](const std::string& dataDir) {
    Save(qv::reader::formCreditos, "1-splash.png");
    return qv::datasets::LoadCatalogueFromFolder(dataDir);
  };

  QTimer::singleShot(1500, [] {
    using namespace qv::reader;
    Save(formLeis, "2-main.png");
    QTimer::singleShot(800, [] {
      Pause(500);
      Save(formCreditos, "3-creditos.png");
      formCreditos->buttonOK->click();
    });
    formLeis->buttonCreditos->click();  // modal until the timer above presses OK
    formStatus->Status->setValue(40);
    formStatus->show();
    Pause(800);
    Save(formStatus, "4-status.png");
    formStatus->hide();

    // A deep topic of the bundled Constitution: Título IV, Capítulo I, Seção VIII, Subseção II,
    // which opens at Art. 60 on level 5.
    for (const auto& [level, item] : {std::pair{1, 4}, {3, 7}, {4, 1}}) {
      qv::vcl::ComboBox* list = formLeis->TopicCombos()[level - 1];
      if (item >= list->count()) break;
      list->setCurrentIndex(item);
      emit list->activated(item);
    }
    Save(formLeis, "5-deep-topic.png");

    // A word search: the found topics in the first list, the word marked in the view.
    formLeis->buttonProcurarClick(formLeis->buttonProcurar);
    formLeis->FindDialog->SetFindText(QStringLiteral("soberania"));
    Save(formLeis->FindDialog, "6-find-dialog.png");
    formLeis->FindDialogFind(formLeis->FindDialog);
    Save(formLeis, "7-search-results.png");
    formLeis->buttonSair->click();
  });
  return qv::reader::RunQuorvela(options);
}
