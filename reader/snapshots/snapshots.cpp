// Runs the reader's own start-up on the bundled data and saves a picture of each window as it
// stands on the screen (frame included when a window manager draws one): the splash while
// the catalogue loads, the main window, the credits dialog, the progress window, a deep topic,
// the find dialog and the results of a word search; then, in a grown window, an article with a
// note and a highlight, and a search over every code that also lists the notes. The notes go to
// a database of the run's own, never the person's.
// Usage: quorvela-snapshots FOLDER
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <optional>
#include <utility>

#include "application.h"
#include "combo_box.h"
#include "creditos.h"
#include "files.h"
#include "find_dialog.h"
#include "main_window.h"
#include "rich_edit.h"
#include "startup.h"
#include "status.h"
#ifdef QV_HAS_NOTES
#include "notes_room.h"
#include "notes_search.h"
#endif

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

#ifdef QV_HAS_NOTES
// The window as Qt draws it, without its frame: for a window resized after it was shown, which a
// display server without a window manager may leave at its old size on the screen.
void SaveRendered(QWidget* window, const QString& name) {
  for (int i = 0; i < 20; ++i) qv::vcl::ProcessMessages();
  const QString path = folder + "/" + name;
  std::printf("%s: %dx%d\n", qPrintable(path), window->width(), window->height());
  window->grab().save(path);
}
#endif

void Pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The main window, the credits dialog over it and the progress window.
void SnapWindows() {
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
}

// A deep topic of the bundled Constitution: Título IV, Capítulo I, Seção VIII, Subseção II,
// which opens at Art. 60 on level 5.
void SnapDeepTopic() {
  using namespace qv::reader;
  for (const auto& [level, item] : {std::pair{1, 4}, {3, 7}, {4, 1}}) {
    qv::vcl::ComboBox* list = formLeis->TopicCombos()[level - 1];
    if (item >= list->count()) break;
    list->setCurrentIndex(item);
    emit list->activated(item);
  }
  Save(formLeis, "5-deep-topic.png");
}

// A word search: the found topics in the first list, the word marked in the view.
void SnapWordSearch() {
  using namespace qv::reader;
  formLeis->buttonProcurarClick(formLeis->buttonProcurar);
  formLeis->FindDialog->SetFindText(QStringLiteral("soberania"));
  Save(formLeis->FindDialog, "6-find-dialog.png");
  formLeis->FindDialogFind(formLeis->FindDialog);
  Save(formLeis, "7-search-results.png");
  formLeis->buttonProcurarClick(formLeis->buttonProcurar);  // back to the tree
}

#ifdef QV_HAS_NOTES
// The grown window: an article with a note under its text and a highlighted passage.
void SnapGrownWithNotes() {
  using namespace qv::reader;
  formLeis->resize(1000, 720);
  Pause(800);  // the display server answers the resize in its own time
  formLeis->comboCodigos->setCurrentIndex(0);
  formLeis->comboCodigosChange(formLeis->comboCodigos);
  formLeis->GoToArticle(QStringLiteral("5"));
  NotesRoom& notes = formLeis->Notes();
  notes.AskNote = [](const QString&) -> std::optional<QString> {
    return QStringLiteral("Ver a Súmula Vinculante 11 sobre o uso de algemas.");
  };
  notes.AnnotateArticle();
  const QString passage = QStringLiteral("todos são iguais perante a lei");
  QTextCursor found = formLeis->Texto->document()->find(passage);
  if (!found.isNull()) {
    formLeis->Texto->setTextCursor(found);
    notes.ToggleHighlight();
    QTextCursor clear = formLeis->Texto->textCursor();
    clear.clearSelection();
    formLeis->Texto->setTextCursor(clear);
  }
  SaveRendered(formLeis, "8-grown-with-notes.png");
}

// Every code searched, the notes with them.
void SnapAllCodesAndNotes() {
  using namespace qv::reader;
  formLeis->FindInAllCodes();
  formLeis->FindDialog->SetFindText(QStringLiteral("algemas"));
  formLeis->NotesFind().Box()->setChecked(true);
  formLeis->FindDialogFind(formLeis->FindDialog);
  formLeis->TopicCombos()[0]->showPopup();  // the results, grouped by code, then the notes
  Pause(500);
  Save(formLeis, "9-all-codes-and-notes.png");
  formLeis->TopicCombos()[0]->hidePopup();
}
#endif

// Once the catalogue is loaded: each picture in turn, then the reader closes.
void SnapAll() {
  SnapWindows();
  SnapDeepTopic();
  SnapWordSearch();
#ifdef QV_HAS_NOTES
  SnapGrownWithNotes();
  SnapAllCodesAndNotes();
#endif
  qv::reader::formLeis->buttonSair->click();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("Uso: quorvela-snapshots PASTA\n", stderr);
    return 2;
  }
  const qv::platform::PrivateTempDir tempDir;
  // The notes made below land in the run's own data folder.
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString(tempDir.Path() + "/dados-pessoais"));
  QApplication app(argc, argv);
  folder = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(folder);

  qv::reader::StartUpOptions options;
  options.tempDir = tempDir.Path();
  options.loadCatalogue = [](const std::string& dataDir) {
    Save(qv::reader::formCreditos, "1-splash.png");
    return qv::datasets::LoadCatalogueFromFolder(dataDir);
  };
  QTimer::singleShot(1500, SnapAll);
  return qv::reader::RunQuorvela(options);
}
