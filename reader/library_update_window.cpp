/*
 * Runs the library's long jobs one at a time on worker_: the update of every code, the addition of
 * one law, the refresh at start, and the copy of a library that cannot be written into the
 * person's folder. Each job gathers its inputs on the main thread and runs a datasets call in the
 * worker. Progress and the job's end come back through queued invokeMethod calls, so widgets and
 * the session are changed only on the main thread. The end handlers join the worker, reset work_
 * and read the changed folder again through Reload. TformAtualizacao keeps each article's codes,
 * label and part in item roles, so choosing a line calls OpenArticle.
 */
#include "library_update_window.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "add_law_window.h"
#include "ansi.h"
#include "article_lookup.h"
#include "combo_box.h"
#include "files.h"
#include "law_page.h"
#include "main_window.h"
#include "message_box.h"
#include "os.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "shortcut_list.h"

namespace qv::reader {

namespace {

// Item data roles of a report line: the law's code bases as a string list, then the article's
// label, then its part. Only lines that name an article carry them.
constexpr int kCodesRole = Qt::UserRole;
constexpr int kLabelRole = Qt::UserRole + 1;
constexpr int kPartRole = Qt::UserRole + 2;

QString FromUtf8(const std::string& text) { return QString::fromStdString(text); }

// This build needs both page fetching and the law-page reader. CreateActions, StartUpdate,
// AddLawAsked and StartAdd's way in all check it.
bool CanFetchLaws() { return datasets::PageFetchAvailable() && datasets::LawPageReaderBuilt(); }

// The name the report gives a law: the short name of its first code in the catalogue, else its
// base name.
QString LawName(const datasets::CodeUpdate& update) {
  const QString name = ShortCodeName(FromUtf8(update.nameUtf8));
  return name.isEmpty() ? FromUtf8(update.base) : name;
}

}  // namespace

std::string PersonalDataFolder() {
  // An empty writable location gives an empty result, which WithWorkFolder refuses with its own
  // message.
  const QString root = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (root.isEmpty()) return {};
  return QDir::cleanPath(root).toStdString() + "/dados/";
}

bool FolderWritable(const std::string& folder) {
  const QFileInfo info(QString::fromStdString(folder));
  return info.isDir() && info.isWritable();
}

std::string CopyLibrary(const std::string& from, const std::string& to, const std::atomic<bool>* cancel,
                        const std::function<void(int done, int total)>& progress) {
  // Example: to = "/d/dados/" gives target "/d/dados", parent "/d/" and staging folder
  // "/d/dados.copia/". The trailing separators must be stripped first, or the suffix would land
  // inside the folder.
  std::string target = to;
  while (!target.empty() && platform::os::IsPathSeparator(target.back())) target.pop_back();
  std::string parent = target;
  while (!parent.empty() && !platform::os::IsPathSeparator(parent.back())) parent.pop_back();
  const std::string aside = target + ".copia/";
  // A staging folder left by an earlier copy that failed or was cut off is removed, so the new
  // copy starts empty.
  platform::os::RemoveFolderTree(aside);
  if (!platform::os::MakeFolders(aside)) return "não foi possível criar a pasta " + aside;
  std::vector<std::string> names;
  // Only regular files at the library's top level are copied; subfolders are not walked.
  for (const std::string& name : platform::os::FolderNames(from)) {
    // The lock and the staging of an update are the folder's own, never the library's.
    if (name.starts_with(".")) continue;
    if (platform::os::KindOf(from + name) == platform::os::EntryKind::kRegularFile) names.push_back(name);
  }
  // Every failure after the staging folder exists removes it, so no partial copy is left beside
  // the library.
  const auto fail = [&](std::string why) {
    platform::os::RemoveFolderTree(aside);
    return why;
  };
  const int total = static_cast<int>(names.size());
  for (int i = 0; i < total; ++i) {
    // Cancellation is checked before each file. With 3 files, progress gets (0,3), (1,3) and
    // (2,3), then (3,3) at the end.
    if (cancel != nullptr && cancel->load()) return fail("cancelada");
    if (progress) progress(i, total);
    const std::string& name = names[static_cast<std::size_t>(i)];
    if (!QFile::copy(QString::fromStdString(from + name), QString::fromStdString(aside + name))) {
      return fail("não foi possível copiar " + from + name);
    }
    // On the disk before the copy takes the library's place: a power cut never leaves the
    // person's folder with names on missing bytes.
    if (!platform::os::SyncFile(aside + name)) return fail("não foi possível gravar " + aside + name);
  }
  if (!platform::os::SyncFolder(aside)) return fail("não foi possível gravar a pasta " + aside);
  // The whole folder appears under its final name in one rename, and only after every file and the
  // folder itself are flushed.
  if (!QDir().rename(QString::fromStdString(aside), QString::fromStdString(target))) {
    return fail("não foi possível criar a pasta " + to);
  }
  // The parent is flushed so the rename reaches the disk; the copy already stands, so the result
  // does not change the outcome.
  platform::os::SyncFolder(parent);
  if (progress) progress(total, total);
  return {};
}

std::vector<QString> ReportLines(const QString& shortName, const datasets::CodeUpdate& update) {
  const QString dash = QStringLiteral(" \u2014 ");
  // Kept, pending and unchanged codes give one status line each; only an updated code lists its
  // article changes.
  switch (update.outcome) {
    case datasets::UpdateOutcome::kKept:
      return {shortName + dash + QStringLiteral("mantido: ") + FromUtf8(update.reason)};
    case datasets::UpdateOutcome::kPending:
      return {shortName + dash + QStringLiteral("interrompida: ") + FromUtf8(update.reason)};
    case datasets::UpdateOutcome::kUnchanged:
      return {shortName + dash + QStringLiteral("sem mudanças")};
    case datasets::UpdateOutcome::kUpdated:
      break;
  }
  std::vector<QString> lines;
  for (const datasets::ArticleChange& change : update.changes) {
    QString line = shortName + dash + QString::fromUtf8(datasets::ChangeKindName(change.kind)) + QStringLiteral(": ") +
                   FromUtf8(change.label);
    // The part tells apart articles with the same label in different parts of one law.
    if (!change.part.empty()) line += QStringLiteral(" (") + FromUtf8(change.part) + QStringLiteral(")");
    lines.push_back(line);
  }
  // An update with no listed changes still gets a line, e.g. "Código Penal — atualizado (texto de
  // <day>)".
  if (lines.empty()) {
    lines.push_back(shortName + dash + QStringLiteral("atualizado (texto de ") + FromUtf8(update.day) +
                    QStringLiteral(")"));
  }
  return lines;
}

TformAtualizacao::TformAtualizacao(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Atualizar biblioteca"));
  setModal(false);
  resize(520, 360);
  auto* layout = new QVBoxLayout(this);
  labelEstado = new QLabel(this);
  labelEstado->setWordWrap(true);
  progresso = new QProgressBar(this);
  progresso->setTextVisible(false);
  progresso->hide();
  lista = new QListWidget(this);
  layout->addWidget(labelEstado);
  layout->addWidget(progresso);
  layout->addWidget(lista);
  auto* buttons = new QDialogButtonBox(this);
  buttonCancelar = buttons->addButton(QStringLiteral("&Cancelar"), QDialogButtonBox::RejectRole);
  buttonFechar = buttons->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::AcceptRole);
  // Neither button is auto-default, so Enter in the list reaches itemActivated instead of pressing
  // a button.
  for (QPushButton* button : {buttonCancelar, buttonFechar}) button->setAutoDefault(false);
  layout->addWidget(buttons);
  // Fechar only hides the window; LibraryUpdate keeps it and reuses it for the next run.
  connect(buttonFechar, &QPushButton::clicked, this, &QDialog::hide);
  // Enter on a line is the list's: it opens the article.
  connect(lista, &QListWidget::itemActivated, this, &TformAtualizacao::ItemChosen);
}

void TformAtualizacao::Started() {
  // Clears the previous report and enables only Cancelar for the run; Finished swaps the buttons
  // back.
  lista->clear();
  labelEstado->setText(QStringLiteral("Atualizando a biblioteca…"));
  progresso->hide();
  buttonCancelar->setEnabled(true);
  buttonFechar->setEnabled(false);
  setWindowTitle(QStringLiteral("Atualizar biblioteca"));
}

void TformAtualizacao::Copying(int done, int total) {
  // With total 0, as posted when the copy starts, the label has no count and a bar range of 0..0
  // shows Qt's busy indicator.
  labelEstado->setText(total == 0
                           ? QStringLiteral("Copiando a biblioteca para a sua pasta de dados…")
                           : QStringLiteral("Copiando a biblioteca para a sua pasta de dados (%1 de %2 arquivos)…")
                                 .arg(done)
                                 .arg(total));
  progresso->setRange(0, total);
  progresso->setValue(done);
  progresso->show();
}

void TformAtualizacao::CodeStarted(const QString& name) {
  progresso->hide();
  labelEstado->setText(QStringLiteral("Buscando %1…").arg(name));
}

void TformAtualizacao::AddLines(const std::vector<QString>& lines, const std::vector<std::string>& codeBases,
                                const std::vector<std::string>& labels, const std::vector<std::string>& parts) {
  QStringList bases;
  for (const std::string& base : codeBases) bases << QString::fromStdString(base);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto* item = new QListWidgetItem(lines[i], lista);
    // Lines past the end of `labels`, or with an empty label, get no data, so ItemChosen ignores
    // them. Status lines are added with their labels cleared for this reason.
    if (i < labels.size() && !labels[i].empty()) {
      item->setData(kCodesRole, bases);
      item->setData(kLabelRole, QString::fromStdString(labels[i]));
      if (i < parts.size()) item->setData(kPartRole, QString::fromStdString(parts[i]));
    }
  }
}

void TformAtualizacao::Finished(const QString& summary) {
  labelEstado->setText(summary);
  buttonCancelar->setEnabled(false);
  buttonFechar->setEnabled(true);
  setWindowTitle(QStringLiteral("Relatório da atualização"));
  // Selecting and focusing the first line lets Enter open its article at once.
  if (lista->count() > 0) {
    lista->setCurrentRow(0);
    lista->setFocus();
  }
}

void TformAtualizacao::ItemChosen(QListWidgetItem* item) {
  if (item == nullptr || !OnArticle) return;
  const QString label = item->data(kLabelRole).toString();
  if (label.isEmpty()) return;
  std::vector<std::string> bases;
  for (const QString& base : item->data(kCodesRole).toStringList()) bases.push_back(base.toStdString());
  OnArticle(bases, item->data(kPartRole).toString().toStdString(), label.toStdString());
}

LibraryUpdate::LibraryUpdate(TformLeis& window, ReadingSession& session, ReadingCommands& commands,
                             std::function<std::vector<datasets::CodeEntry>(const std::string&)> loadCatalogue)
    : window_main_(window), session_(session), commands_(commands), loadCatalogue_(std::move(loadCatalogue)) {
  personalFolder = PersonalDataFolder();
  ShowError = [this](const QString& message) { vcl::ErrorBox(&window_main_, message); };
}

LibraryUpdate::~LibraryUpdate() {
  // Raising the flag asks the worker to stop early; the join then waits for it before the members
  // go away.
  cancel_ = true;
  Join();
}

void LibraryUpdate::Join() {
  if (worker_.joinable()) worker_.join();
}

void LibraryUpdate::CreateActions(ReadingActions& actions) {
  // Each action belongs to the main window and fires while that window is active. Its enabled
  // state is set from CanFetchLaws once, at creation.
  auto action = [this](const QString& text, const QKeySequence& key, auto slot) {
    auto* created = new QAction(text, &window_main_);
    created->setShortcut(key);
    created->setShortcutContext(Qt::WindowShortcut);
    created->setEnabled(CanFetchLaws());
    QObject::connect(created, &QAction::triggered, &window_main_, slot);
    window_main_.addAction(created);
    return created;
  };
  actions.atualizar =
      action(QStringLiteral("Atuali&zar biblioteca…"), QKeySequence(Qt::Key_F5), [this] { StartUpdate(); });
  actions.adicionar = action(QStringLiteral("A&dicionar lei…"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                             [this] { AddLawAsked(); });
}

void LibraryUpdate::WithWorkFolder(const Progress& progress, std::function<void(const std::string& folder)> then,
                                   std::function<void(const QString& message)> failed) {
  // Choices in order: the folder being read, if it can be written. Otherwise the personal folder,
  // when it is set and differs from the one read. An existing copy there (it has Codigos.ini) is
  // switched to at once; failing that, the library is copied first.
  const std::string reading = session_.DataDir();
  if (CanWrite(reading)) {
    then(reading);
    return;
  }
  // An installed library: the person's own copy, made on the first update.
  const std::string own = personalFolder;
  if (own.empty()) {
    failed(QStringLiteral("Não há pasta de dados pessoal onde atualizar a biblioteca."));
    return;
  }
  // The personal folder is already the one being read and cannot be written, so a copy would not
  // help.
  if (own == reading) {
    failed(QStringLiteral("Não é possível gravar na pasta de dados %1.").arg(QString::fromStdString(own)));
    return;
  }
  if (platform::FileExists(own + "Codigos.ini")) {
    Reload(own);
    then(own);
    return;
  }
  std::string parent = own;
  // Drops the final '/', then cuts back to the previous separator: "/a/b/dados/" gives "/a/b/".
  // That folder is made so CopyLibrary can stage its copy beside "dados".
  parent.pop_back();
  while (!parent.empty() && !platform::os::IsPathSeparator(parent.back())) parent.pop_back();
  platform::os::MakeFolders(parent);
  // Together with worker_ below, which makes Running() true, kCopy and after_ tell StartUpdate and
  // AddLawAsked whose window the copy belongs to.
  work_ = Work::kCopy;
  cancel_ = false;
  progress(QStringLiteral("Copiando a biblioteca para a sua pasta de dados…"), 0, 0);
  worker_ = std::thread([this, reading, own, progress, then, failed] {
    const std::string error = CopyLibrary(reading, own, &cancel_, [this, progress](int done, int total) {
      // Progress from the worker is posted to the main thread with an empty `what`, so each
      // receiver builds its own counted text.
      QMetaObject::invokeMethod(
          &window_main_, [progress, done, total] { progress(QString(), done, total); }, Qt::QueuedConnection);
    });
    QMetaObject::invokeMethod(
        &window_main_,
        [this, error, own, then, failed] {
          // This runs on the main thread, posted by the worker's last statement, so the join
          // returns promptly and frees worker_ for `then`, which may start another thread on it.
          Join();
          work_ = Work::kNone;
          // A cancel wins over the copy's own error; calling failed with an empty message means
          // cancelled.
          if (cancel_) {
            failed(QString());
          } else if (!error.empty()) {
            failed(QStringLiteral("A biblioteca não pôde ser copiada para a sua pasta de dados: ") +
                   QString::fromStdString(error) + QStringLiteral("."));
          } else {
            // The copy is read from now on; it is what the work changes.
            Reload(own);
            then(own);
          }
        },
        Qt::QueuedConnection);
  });
}

void LibraryUpdate::EnsureWindow() {
  // The window is made once and kept; later runs reuse it and its connections.
  if (window_ != nullptr) return;
  window_ = new TformAtualizacao(&window_main_);
  window_->OnArticle = [this](const std::vector<std::string>& bases, const std::string& part,
                              const std::string& label) { OpenArticle(bases, part, label); };
  QObject::connect(window_->buttonCancelar, &QPushButton::clicked, window_, [this] { Cancel(); });
}

void LibraryUpdate::BringBack(QWidget* window) {
  if (window == nullptr) return;
  window->show();
  window->raise();
  window->activateWindow();
}

void LibraryUpdate::ShowReport() {
  reportWaiting_ = false;
  window_main_.setWindowTitle(QStringLiteral("Quorvela"));
  BringBack(window_);
}

void LibraryUpdate::StartUpdate() {
  // The start-up refresh defers F5 to RefreshDone. A running job brings its window forward: the
  // add window when the job, or the copy, is for an addition. A waiting report is shown instead of
  // starting a new run.
  if (work_ == Work::kRefresh) {
    // The codes are being brought up to the installed library; the update follows.
    updateAsked_ = true;
    return;
  }
  if (Running()) {
    BringBack(work_ == Work::kAdd || (work_ == Work::kCopy && after_ == Work::kAdd) ? static_cast<QWidget*>(addWindow_)
                                                                                    : window_);
    return;
  }
  if (reportWaiting_) {
    ShowReport();
    return;
  }
  if (!CanFetchLaws()) return;
  EnsureWindow();
  window_->Started();
  BringBack(window_);
  // after_ marks the update as the reason for any copy that WithWorkFolder starts.
  after_ = Work::kUpdate;
  WithWorkFolder([this](const QString&, int done, int total) { window_->Copying(done, total); },
                 [this](const std::string& folder) { RunUpdate(folder); },
                 [this](const QString& message) { UpdateFailed(message); });
}

void LibraryUpdate::UpdateFailed(const QString& message) {
  if (!message.isEmpty()) ShowError(message);
  // An empty message means cancelled: no error box appears, and the summary says the library was
  // left as it was.
  Ended(message.isEmpty() ? QStringLiteral("Atualização cancelada; a biblioteca ficou como estava.") : message);
}

void LibraryUpdate::Ended(const QString& summary) {
  work_ = Work::kNone;
  if (window_ == nullptr) return;
  window_->Finished(summary);
  // A window put away with Esc would leave the report unseen: the caption says the run has
  // ended, and F5 shows the report.
  if (!window_->isVisible()) {
    reportWaiting_ = true;
    window_main_.setWindowTitle(QStringLiteral("Quorvela \u2014 a atualização terminou (F5 mostra o relatório)"));
  }
}

void LibraryUpdate::RunUpdate(const std::string& folder) {
  // folder_ is what the per-code reloads and UpdateDone read again; changed_ starts false for each
  // run.
  folder_ = folder;
  changed_ = false;
  cancel_ = false;
  work_ = Work::kUpdate;
  window_->labelEstado->setText(QStringLiteral("Atualizando a biblioteca…"));
  window_->progresso->hide();

  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot("");
  options.cancel = &cancel_;
  QPointer<TformAtualizacao> target = window_;
  // The name lookup and the widget change are posted with the window as context, so Qt drops
  // pending posts once the window is destroyed.
  options.onStart = [this, target](const std::string& base) {
    QMetaObject::invokeMethod(
        target, [this, base] { window_->CodeStarted(NameOfLaw(base)); }, Qt::QueuedConnection);
  };
  options.onCode = [this, target](const datasets::CodeUpdate& update) {
    QMetaObject::invokeMethod(
        target,
        [this, update] {
          // Each code is read anew as soon as its own update is in place.
          if (update.outcome == datasets::UpdateOutcome::kUpdated) Reload(folder_);
          if (update.outcome == datasets::UpdateOutcome::kUnchanged) changed_ = true;
          std::vector<std::string> labels;
          std::vector<std::string> parts;
          for (const datasets::ArticleChange& change : update.changes) {
            labels.push_back(change.label);
            parts.push_back(change.part);
          }
          // Lines of codes that were not updated get no labels, so they open no article.
          if (update.outcome != datasets::UpdateOutcome::kUpdated) labels.clear();
          window_->AddLines(ReportLines(LawName(update), update), update.codeBases, labels, parts);
        },
        Qt::QueuedConnection);
  };
  // Recovery of an earlier run is done on the main thread before the worker starts. Its message,
  // if any, replaces the status text.
  const std::string recovery = datasets::RecoverFolder(folder);
  worker_ = std::thread([this, folder, options] {
    const datasets::UpdateRun run = datasets::UpdateCodes(folder, {}, options);
    // Queued after every line of the codes.
    QMetaObject::invokeMethod(
        &window_main_, [this, run] { UpdateDone(run); }, Qt::QueuedConnection);
  });
  if (!recovery.empty()) window_->labelEstado->setText(QString::fromStdString(recovery));
}

QString LibraryUpdate::NameOfLaw(const std::string& base) const {
  // A law in volumes has its base name before the volume's own part.
  const int count = std::min(session_.CodeCount(), static_cast<int>(window_main_.comboCodigos->count()));
  // The exact pass runs first, so a file named exactly `base` wins over a volume whose stem is
  // `base`. With no match, the base itself is returned.
  for (const bool exact : {true, false}) {
    for (int code = 0; code < count; ++code) {
      const std::string& file = session_.CodeFiles()[code];
      if (exact ? file == base : datasets::VolumeStem(file) == base)
        return ShortCodeName(window_main_.comboCodigos->itemText(code));
    }
  }
  return QString::fromStdString(base);
}

void LibraryUpdate::Cancel() {
  // The flag is always raised. Only an update or a copy changes this window; an addition reports
  // in its own window.
  cancel_ = true;
  if (window_ != nullptr && Running() && work_ != Work::kAdd) {
    window_->labelEstado->setText(work_ == Work::kCopy ? QStringLiteral("Cancelando a cópia…")
                                                       : QStringLiteral("Cancelando depois do código em curso…"));
    window_->buttonCancelar->setEnabled(false);
  }
}

void LibraryUpdate::UpdateDone(const datasets::UpdateRun& run) {
  // Joining frees worker_, so Running() turns false before the summary is built.
  Join();
  work_ = Work::kNone;
  if (changed_) Reload(folder_);
  QString summary;
  // Summary by priority: an error, then an interrupted swap, then a cancel, then kept codes;
  // success only when none of these applies.
  if (!run.error.empty()) {
    summary = QStringLiteral("A biblioteca não foi atualizada: ") + FromUtf8(run.error) + QStringLiteral(".");
  } else if (run.interrupted) {
    summary = QStringLiteral(
        "Atualização interrompida: um código não pôde ser posto no lugar; a troca será "
        "concluída na próxima atualização ou ao abrir o programa.");
  } else if (run.cancelled) {
    summary = QStringLiteral("Atualização cancelada; os códigos não alcançados ficaram como estavam.");
  } else if (run.AnyKept()) {
    summary = QStringLiteral("Atualização concluída; alguns códigos foram mantidos como estavam.");
  } else {
    summary = QStringLiteral("Atualização concluída.");
  }
  Ended(summary);
}

bool LibraryUpdate::OpenArticle(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                                const std::string& labelUtf8) {
  // The session is asked in code page 1252; a label or part that does not convert gives false.
  const std::optional<std::string> label1252 = platform::Utf8To1252(labelUtf8);
  // The article of its own part: the ADCT's Art. 54 is not the body's.
  const std::optional<std::string> part1252 = platform::Utf8To1252(partUtf8);
  if (!label1252 || !part1252) return false;
  for (const std::string& base : codeBases) {
    for (int code = 0; code < session_.CodeCount(); ++code) {
      // Every code whose file is one of the bases is tried; the first that has the article and
      // opens it ends the search.
      if (session_.CodeFiles()[code] != base) continue;
      const std::string key = session_.ArticleKey(code, *label1252, &*part1252);
      if (!key.empty() && commands_.OpenTreeTopic(code, key)) return true;
    }
  }
  return false;
}

void LibraryUpdate::Reload(const std::string& folder, const std::string& openBase) {
  // The code and topic on screen are recorded before SetFolders and SetCodes change the session.
  const std::string shownBase = session_.CodeCount() > 0 ? session_.CodeFiles()[session_.CurrentCode()] : std::string();
  const std::string shownKey = session_.CurrentKey();
  session_.SetFolders(session_.AppDir(), folder);
  const std::vector<datasets::CodeEntry> entries = loadCatalogue_(folder);
  if (entries.empty()) return;  // the codes at hand stay
  const int count = session_.SetCodes(entries);
  if (OnLibraryChanged) OnLibraryChanged(folder, entries);
  vcl::ComboBox* combo = window_main_.comboCodigos;
  {
    // Signals are blocked while the combo is refilled, so the change handler does not run for each
    // item. The names are converted from 1252 to UTF-8.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int i = 0; i < count; ++i) {
      combo->addItem(QString::fromStdString(platform::Utf8From1252(entries[i].displayName)));
    }
  }
  // openBase when given, else the base that was shown. If that base is not in the new list, index
  // 0 is used.
  const std::string wanted = openBase.empty() ? shownBase : openBase;
  int code = 0;
  for (int i = 0; i < count; ++i) {
    if (session_.CodeFiles()[i] == wanted) code = i;
  }
  // The files under the code on screen may have changed: it is opened anew, at the same topic.
  {
    // The code is opened anew under a RecordingPause, with the combo's signals blocked and its
    // change handler called once directly.
    const ReadingSession::RecordingPause pause(session_);
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(code);
    window_main_.comboCodigosChange(combo);
  }
  // The earlier topic comes back only when no law is being opened, a topic was shown, and the same
  // base is still the chosen code.
  if (openBase.empty() && !shownKey.empty() && session_.CodeFiles()[code] == shownBase) {
    const ReadingSession::RecordingPause pause(session_);
    commands_.OpenTreeTopic(code, shownKey);
  } else if (!openBase.empty()) {
    // The law added is a step of its own.
    window_main_.TopicComboChange(window_main_.TopicCombos()[0]);
  }
}

void LibraryUpdate::AddLawAsked() {
  if (!CanFetchLaws()) return;
  // While an update, its copy or the refresh runs, an addition is refused. Only the update has a
  // window to bring back.
  if (Running() && work_ != Work::kAdd && after_ != Work::kAdd) {
    if (work_ != Work::kRefresh) BringBack(window_);
    return;
  }
  if (addWindow_ == nullptr) {
    addWindow_ = new TformAdicionarLei(&window_main_);
    // The fields are trimmed when the request is made. OnCancel only raises the flag, which the
    // worker and AddDone read.
    addWindow_->OnAdd = [this] {
      StartAdd(addWindow_->editEndereco->text().trimmed(), addWindow_->editNome->text().trimmed(),
               addWindow_->editBase->text().trimmed());
    };
    addWindow_->OnCancel = [this] { cancel_ = true; };
  }
  BringBack(addWindow_);
  // Focus goes to the address only while the window is asking, so a running addition keeps its
  // state.
  if (!addWindow_->IsWorking()) addWindow_->editEndereco->setFocus();
}

void LibraryUpdate::StartAdd(const QString& address, const QString& name, const QString& base) {
  if (Running() || address.isEmpty()) return;
  if (addWindow_ == nullptr) AddLawAsked();
  if (addWindow_ == nullptr) return;
  BringBack(addWindow_);
  datasets::AddRequest request;
  request.address = address.toStdString();
  request.nameUtf8 = name.toStdString();
  request.baseName = base.toStdString();
  // after_ marks the addition as the reason for a copy, so F5 and Adicionar lei bring this window
  // back while it runs.
  after_ = Work::kAdd;
  WithWorkFolder(
      [this](const QString& what, int done, int total) {
        // An empty `what` comes from the worker's counted progress; the first notice carries its
        // own text.
        addWindow_->Working(what.isEmpty()
                                ? QStringLiteral("Copiando a biblioteca para a sua pasta de dados (%1 de %2 arquivos)…")
                                      .arg(done)
                                      .arg(total)
                                : what,
                            done, total);
      },
      [this, request](const std::string& folder) { RunAdd(folder, request); },
      [this](const QString& message) {
        // A cancelled copy returns the window to asking and hides it; any other failure is shown
        // in the window.
        if (message.isEmpty()) {
          addWindow_->Asking();
          addWindow_->hide();
        } else {
          addWindow_->Failed(message, false);
        }
      });
}

void LibraryUpdate::RunAdd(const std::string& folder, const datasets::AddRequest& request) {
  folder_ = folder;
  cancel_ = false;
  work_ = Work::kAdd;
  addWindow_->Working(QStringLiteral("Buscando a página da lei…"));
  datasets::UpdateOptions options;
  options.mirrorRoot = datasets::MirrorRoot("");
  options.cancel = &cancel_;
  // The first step of the change of the folder: the page is read, the law is being built.
  auto told = std::make_shared<std::atomic<bool>>(false);
  QPointer<TformAdicionarLei> target = addWindow_;
  options.onStep = [target, told] {
    if (told->exchange(true)) return;
    QMetaObject::invokeMethod(
        target, [target] { target->Working(QStringLiteral("Montando a lei e gravando os seus arquivos…")); },
        Qt::QueuedConnection);
  };
  // A folder that cannot be put right refuses the addition with its own reason.
  datasets::RecoverFolder(folder);
  worker_ = std::thread([this, folder, request, options] {
    const datasets::AddResult result = datasets::AddLaw(folder, request, options);
    QMetaObject::invokeMethod(
        &window_main_, [this, result] { AddDone(result); }, Qt::QueuedConnection);
  });
}

void LibraryUpdate::AddDone(const datasets::AddResult& result) {
  Join();
  work_ = Work::kNone;
  if (!result.error.empty()) {
    if (cancel_) {
      // Let go by the person: nothing was written, nothing to say.
      addWindow_->Asking();
      addWindow_->hide();
      return;
    }
    QString message = QStringLiteral("A lei não foi adicionada: ") + FromUtf8(result.error) + QStringLiteral(".");
    // When baseRefused is set, the message asks for another base name and Failed is told so.
    if (result.baseRefused) message += QStringLiteral(" Dê outro nome-base dos arquivos.");
    addWindow_->Failed(message, result.baseRefused);
    return;
  }
  addWindow_->Asking();
  // On success the three fields are cleared for the next law. The folder is read again at the new
  // law: its first code base, or the base name when it lists none.
  for (QLineEdit* edit : {addWindow_->editEndereco, addWindow_->editNome, addWindow_->editBase}) edit->clear();
  addWindow_->hide();
  Reload(folder_, result.codeBases.empty() ? result.baseName : result.codeBases.front());
}

void LibraryUpdate::StartRefresh(const std::string& library) {
  if (Running() || library.empty()) return;
  // The folder is taken now; RefreshDone reloads only if it is still the one being read when the
  // run ends.
  const std::string folder = session_.DataDir();
  work_ = Work::kRefresh;
  cancel_ = false;
  worker_ = std::thread([this, library, folder] {
    const datasets::RefreshRun run = datasets::RefreshFromLibrary(library, folder, &cancel_);
    QMetaObject::invokeMethod(
        &window_main_, [this, folder, run] { RefreshDone(folder, run); }, Qt::QueuedConnection);
  });
}

void LibraryUpdate::RefreshDone(const std::string& folder, const datasets::RefreshRun& run) {
  Join();
  work_ = Work::kNone;
  if (!run.replaced.empty() && folder == session_.DataDir()) Reload(folder);
  // An F5 pressed during the refresh runs now that worker_ is free.
  if (updateAsked_) {
    updateAsked_ = false;
    StartUpdate();
  }
}

}  // namespace qv::reader
