#pragma once

// Bringing the library up to date from the official site (F5) and adding a law to it, in a
// worker thread, with a window of progress and a report whose articles open on a double click.
// Where the reader's data folder cannot be written, the library is first copied into the
// person's own data folder (in the worker too), which the reader then reads; at start, a law
// the installed library has newer than that copy is built into it.

#include <QDialog>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue.h"
#include "library_refresh.h"
#include "library_update.h"

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QLabel;
class QProgressBar;

namespace qv::reader {

class TformAdicionarLei;
class TformLeis;
class ReadingSession;
class ReadingCommands;
struct ReadingActions;

// The person's own data folder: AppDataLocation + "/dados/", ending in '/'.
std::string PersonalDataFolder();

// Whether files can be made in `folder`.
bool FolderWritable(const std::string& folder);

// Copies the files of the library in `from` into `to` (made whole aside and flushed to the
// disk, then renamed into place), telling `progress` the files done of the total before each
// and at the end; stops at `cancel`. Empty on success, else why not (Portuguese).
std::string CopyLibrary(const std::string& from, const std::string& to, const std::atomic<bool>* cancel = nullptr,
                        const std::function<void(int done, int total)>& progress = {});

// The lines of the report for one code: each article changed ("Código Penal — incluído: Art.
// 121-B"), or the code's state when nothing is to be listed ("Código Penal — sem mudanças",
// "Código Penal — mantido: <why>"). `shortName` is the code's name as a reference cites it.
std::vector<QString> ReportLines(const QString& shortName, const datasets::CodeUpdate& update);

// The window of an update: one line per code as it is done, then the report.
class TformAtualizacao : public QDialog {
  Q_OBJECT

 public:
  explicit TformAtualizacao(QWidget* parent);

  QLabel* labelEstado;
  QProgressBar* progresso;
  QListWidget* lista;
  QPushButton* buttonCancelar;
  QPushButton* buttonFechar;

  // An article of the report was chosen (double click or Enter): its law's codes, its part as the
  // comparison names it (empty for the law's opening) and its label.
  std::function<void(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                     const std::string& labelUtf8)>
      OnArticle;

  void Started();
  // The library being copied into the person's folder first: `done` files of `total`.
  void Copying(int done, int total);
  void CodeStarted(const QString& name);
  void AddLines(const std::vector<QString>& lines, const std::vector<std::string>& codeBases,
                const std::vector<std::string>& labels, const std::vector<std::string>& parts = {});
  void Finished(const QString& summary);

 private:
  void ItemChosen(QListWidgetItem* item);
};

// The room of the main window that updates the library and adds laws.
class LibraryUpdate {
 public:
  LibraryUpdate(TformLeis& window, ReadingSession& session, ReadingCommands& commands,
                std::function<std::vector<datasets::CodeEntry>(const std::string&)> loadCatalogue);
  ~LibraryUpdate();
  LibraryUpdate(const LibraryUpdate&) = delete;
  LibraryUpdate& operator=(const LibraryUpdate&) = delete;

  // Makes the two actions ("Atualizar biblioteca…", F5; "Adicionar lei…", Ctrl+Shift+A) into
  // `actions`; they are disabled where this build cannot fetch or import pages.
  void CreateActions(ReadingActions& actions);

  // F5: starts an update of every code. While one runs, its window comes back; once a run
  // whose window was put away has ended, its report is shown first.
  void StartUpdate();
  bool Running() const { return worker_.joinable(); }
  void Cancel();
  TformAtualizacao* Window() const { return window_; }
  // A run ended while its window was away; the main window's caption says so until the report is shown.
  bool ReportWaiting() const { return reportWaiting_; }
  void ShowReport();

  // "Adicionar lei…": the window that asks for the law and shows its progress.
  void AddLawAsked();
  TformAdicionarLei* AddWindow() const { return addWindow_; }
  // Adds the law at `address` (named `name`, its files `base`, unless empty) in a worker
  // thread, the progress in the window of "Adicionar lei…".
  void StartAdd(const QString& address, const QString& name, const QString& base = {});

  // At start, in the worker: the laws that `library` (the installed library) has newer than
  // the person's copy being read are built into it, and the codes read again.
  void StartRefresh(const std::string& library);

  // Opens article `labelUtf8` of the law whose codes are `codeBases`; false when none has it.
  bool OpenArticle(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                   const std::string& labelUtf8);

  // Seams for tests: the error box and the person's own data folder.
  std::function<void(const QString& message)> ShowError;
  std::string personalFolder;
  std::function<bool(const std::string& folder)> CanWrite = &FolderWritable;
  // Told when the codes were read anew from `folder` (their files may have changed), before the
  // topic on screen is shown again.
  std::function<void(const std::string& folder, const std::vector<datasets::CodeEntry>& codes)> OnLibraryChanged;

 private:
  enum class Work { kNone, kRefresh, kCopy, kUpdate, kAdd };
  using Progress = std::function<void(const QString& what, int done, int total)>;
  // Calls `then` with the folder the work changes: the reader's own, or the person's copy of
  // the library, made first in the worker with `progress` when missing. On failure the message
  // is given to `failed` (nothing when cancelled).
  void WithWorkFolder(const Progress& progress, std::function<void(const std::string& folder)> then,
                      std::function<void(const QString& message)> failed);
  void RunUpdate(const std::string& folder);
  void RunAdd(const std::string& folder, const datasets::AddRequest& request);
  // Reads the codes of `folder` anew and shows again the code and topic that were on screen
  // (or code `openBase` at its start).
  void Reload(const std::string& folder, const std::string& openBase = {});
  // The short name of the law recorded as `base`, as the list of codes gives it.
  QString NameOfLaw(const std::string& base) const;
  void EnsureWindow();
  void BringBack(QWidget* window);
  void UpdateDone(const datasets::UpdateRun& run);
  void UpdateFailed(const QString& message);
  // The run's report is complete with `summary`.
  void Ended(const QString& summary);
  void AddDone(const datasets::AddResult& result);
  void RefreshDone(const std::string& folder, const datasets::RefreshRun& run);
  void Join();

  TformLeis& window_main_;
  ReadingSession& session_;
  ReadingCommands& commands_;
  std::function<std::vector<datasets::CodeEntry>(const std::string&)> loadCatalogue_;
  TformAtualizacao* window_ = nullptr;
  TformAdicionarLei* addWindow_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_ = false;
  Work work_ = Work::kNone;
  Work after_ = Work::kNone;  // the work the copy is made for
  bool updateAsked_ = false;  // F5 during the refresh at start
  bool reportWaiting_ = false;
  std::string folder_;  // where the running work writes
  bool changed_ = false;
};

}  // namespace qv::reader
