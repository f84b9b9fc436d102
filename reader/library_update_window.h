#pragma once

// Bringing the library up to date from the official site (F5) and adding a law to it, in a
// worker thread, with a window of progress and a report whose articles open on a double click.
// Where the reader's data folder cannot be written, the library is first copied into the
// person's own data folder, which the reader then reads.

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
#include "library_update.h"

class QAction;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QLabel;

namespace qv::reader {

class TformLeis;
class ReadingSession;
class ReadingCommands;
struct ReadingActions;

// The person's own data folder: AppDataLocation + "/dados/", ending in '/'.
std::string PersonalDataFolder();

// Whether files can be made in `folder`.
bool FolderWritable(const std::string& folder);

// Copies the files of the library in `from` into `to` (made whole aside, then renamed into
// place); empty on success, else why not (Portuguese).
std::string CopyLibrary(const std::string& from, const std::string& to);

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
  QListWidget* lista;
  QPushButton* buttonCancelar;
  QPushButton* buttonFechar;

  // An article of the report was chosen (double click or Enter): its law's codes, its part as the
  // comparison names it (empty for the law's opening) and its label.
  std::function<void(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                     const std::string& labelUtf8)>
      OnArticle;

  void Started();
  void CodeStarted(const QString& name);
  void AddLines(const std::vector<QString>& lines, const std::vector<std::string>& codeBases,
                const std::vector<std::string>& labels, const std::vector<std::string>& parts = {});
  void Finished(const QString& summary);

 private:
  void ItemChosen(QListWidgetItem* item);
};

// The dialog of "Adicionar lei…": the page's address and, optionally, a name.
class TformAdicionarLei : public QDialog {
  Q_OBJECT

 public:
  explicit TformAdicionarLei(QWidget* parent);

  QLineEdit* editEndereco;
  QLineEdit* editNome;
  QPushButton* buttonOK;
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

  // F5: starts an update of every code unless one is running.
  void StartUpdate();
  bool Running() const { return worker_.joinable(); }
  void Cancel();
  TformAtualizacao* Window() const { return window_; }

  // "Adicionar lei…": asks (through AskLaw) and adds; the law added is opened.
  void AddLawAsked();
  // Adds the law at `address` (named `name` unless empty) in a worker thread.
  void StartAdd(const QString& address, const QString& name);

  // Opens article `labelUtf8` of the law whose codes are `codeBases`; false when none has it.
  bool OpenArticle(const std::vector<std::string>& codeBases, const std::string& partUtf8,
                   const std::string& labelUtf8);

  // Seams for tests: the dialog of "Adicionar lei…" (nothing when cancelled), the error box,
  // and the person's own data folder.
  std::function<std::optional<std::pair<QString, QString>>()> AskLaw;
  std::function<void(const QString& message)> ShowError;
  std::string personalFolder;
  std::function<bool(const std::string& folder)> CanWrite = &FolderWritable;
  // Told when the codes were read anew from `folder` (their files may have changed), before the
  // topic on screen is shown again.
  std::function<void(const std::string& folder, const std::vector<datasets::CodeEntry>& codes)> OnLibraryChanged;

 private:
  // The folder the update or the addition works in, the library copied there first when the
  // reader's own cannot be written; empty (with the message shown) when there is none.
  std::string WorkFolder();
  // Reads the codes of `folder` anew and shows again the code and topic that were on screen
  // (or code `openBase` at its start).
  void Reload(const std::string& folder, const std::string& openBase = {});
  // The short name of the law recorded as `base`, as the list of codes gives it.
  QString NameOfLaw(const std::string& base) const;
  void UpdateDone(const datasets::UpdateRun& run);
  void AddDone(const datasets::AddResult& result);
  void Join();

  TformLeis& window_main_;
  ReadingSession& session_;
  ReadingCommands& commands_;
  std::function<std::vector<datasets::CodeEntry>(const std::string&)> loadCatalogue_;
  TformAtualizacao* window_ = nullptr;
  std::thread worker_;
  std::atomic<bool> cancel_ = false;
  std::string folder_;  // where the running work writes
  bool changed_ = false;
};

}  // namespace qv::reader
