#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notes_export.h"
#include "notes_store.h"
#include "rich_text.h"

class QAction;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;

namespace qv::reader {

class NotesPanel;
class ReadingCommands;
class ReadingSession;
class TformLeis;

// Where the person's notes are kept: Qt's AppDataLocation + "/anotacoes.sqlite", the same path
// `quorvela-dados anotacoes` takes by default.
QString NotesDatabasePath();

// "Anotar artigo…": a small editor of plain text; Ctrl+Enter or OK saves, Esc leaves unsaved.
class NoteEditor : public QDialog {
  Q_OBJECT

 public:
  NoteEditor(QWidget* owner, const QString& article);
  QPlainTextEdit* Field() const { return field_; }
  QString Text() const;

 private:
  QPlainTextEdit* field_;
};

// "Artigos marcados": every marked article of every code, newest first, filtered as one types;
// with them the articles that have notes but are no longer in the library, said on their line.
class MarkedArticlesWindow : public QDialog {
  Q_OBJECT

 public:
  struct Row {
    notes::ArticleRef article;
    QString line;
  };
  using ListCall = std::function<std::vector<Row>(const QString& filter)>;
  using OpenCall = std::function<void(const notes::ArticleRef& article)>;
  MarkedArticlesWindow(QWidget* owner, ListCall list, OpenCall open);
  void Refresh();
  QLineEdit* Filter() const { return filter_; }
  QListWidget* List() const { return list_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void OpenRow(int row);

  ListCall rows_;
  OpenCall open_;
  QLineEdit* filter_;
  QListWidget* list_;
  std::vector<Row> entries_;
};

// The path an export is written to, from the name typed and the filter chosen in the dialog:
// the filter decides the format, and its extension is added when the name lacks it.
QString ExportPath(const QString& typed, const QString& filter);

// The person's own layer on the codes: marked articles, notes and export, on one store opened
// at start-up. The title line shows the article's marks, and says when the store is read-only;
// a read-only store becomes the writer at the next write, or at a topic a few seconds after the
// reader that held it is gone.
class NotesRoom {
 public:
  NotesRoom(TformLeis& window, ReadingSession& session, ReadingCommands& commands, const std::string& databasePath);
  ~NotesRoom();

  notes::NotesStore& Store() const { return *store_; }
  notes::OpenState OpenState() const { return openState_; }
  // What opening the store had to say (a file moved aside), shown once; empty when nothing.
  const QString& OpenMessage() const { return openMessage_; }

  // The article on the screen (of topic `key` of the open code); an empty label when the topic
  // names none.
  notes::ArticleRef CurrentArticle() const;
  notes::ArticleRef ArticleOf(const std::string& key) const;
  // The title line as the label shows it: with the article's marks and the store's state.
  QString DecorateTitle(const QString& line) const;
  // The tooltip of the title line: the line and the article's notes with their dates.
  QString TitleTip(const QString& line) const;

  void ToggleMark();
  void ShowMarkedArticles();
  MarkedArticlesWindow* MarkedWindow() const { return marked_; }
  // The rows of "Artigos marcados" for a typed filter.
  std::vector<MarkedArticlesWindow::Row> MarkedRows(const QString& filter) const;
  // The installed codes of the article's law, where it is looked for: the code of its base name
  // first, then every code of the same law in catalogue order. Empty when the library has none.
  std::vector<int> CodesOf(const notes::ArticleRef& article) const;
  // Opens a marked article (in any code) as one step of the history; false when not found.
  bool OpenArticle(const notes::ArticleRef& article);
  // When the open code has no article `typed1252` but the person kept something on it: where
  // to find it; empty otherwise.
  QString AboutGoneArticle(const std::string& typed1252) const;
  // Opens it, or says that it is no longer in the law and what is kept on it; true when opened.
  bool OpenOrTell(const notes::ArticleRef& article);
  // The panel under the text that lists the article's notes when the window has room.
  NotesPanel* Panel() const { return panel_; }
  void AnnotateArticle();
  // "Grifar": the selected words get the marker colour; on a highlighted selection the
  // highlight goes. False when nothing changed.
  bool ToggleHighlight();
  // The highlight at view position `position`, if any; "Remover grifo" removes it.
  std::optional<std::int64_t> HighlightAt(int position) const;
  bool RemoveHighlight(std::int64_t id);
  // The article's highlights whose words are no longer found ("grifo sem lugar").
  std::vector<notes::Highlight> UnplacedHighlights() const;
  void ExportNotes();
  void ImportNotes();
  // Writes every note as JSON (a ".json" path) or Markdown; the message when it could not.
  QString ExportTo(const QString& path) const;
  // The Markdown export's choices: the person's local time, and each article's current text
  // from the library (nothing when the code or the article is gone).
  notes::MarkdownOptions MarkdownOptions() const;
  // Merges a JSON export; the message to show (counts or the error).
  QString ImportFrom(const QString& path);

  // Called once a topic is on the screen.
  void TopicShown();
  // How many times the store was opened since start-up.
  int Openings() const { return openings_; }

  // Seams for tests: the note typed (nothing when left unsaved), the files chosen, the message
  // shown to the person.
  std::function<std::optional<QString>(const QString& article)> AskNote;
  std::function<QString(bool exporting)> AskFile;
  std::function<void(const QString& message)> Tell;
  // Milliseconds of a clock that never goes back, for how often a read-only store looks for
  // the notes set free.
  std::function<std::int64_t()> Clock;

 private:
  void RefreshTitle();
  // The open code as the store knows it; nothing when no code is open.
  std::optional<notes::CodeRef> OpenCode() const;
  void RefreshPanel();
  // True when the store takes writes, taking it over when the reader that held it has gone;
  // else the person is told why nothing is kept.
  bool Writable(QString* why = nullptr);
  // Opens the store again as its writer when no other reader holds it; why not, when not.
  bool TakeOver(QString* why);
  // At most every few seconds: takes the store over once the reader that held it has gone.
  void TakeOverWhenFree();
  // Finds the stored articles the library no longer shows (see away_).
  void FindArticlesAway();
  // Gives the topic's highlights the marker colour, in the document on its way to the view.
  void Decorate(platform::RichText& topic, const std::string& key);
  // Shows the topic on the screen again, at the same scroll, after its highlights changed.
  void Redraw();
  // The placements of the article's highlights over the view's text, in view positions.
  std::vector<notes::Placement> PlacedInView(const notes::ArticleRef& article) const;

  TformLeis& window_;
  ReadingSession& session_;
  ReadingCommands& commands_;
  std::unique_ptr<notes::NotesStore> store_;
  notes::OpenState openState_;
  int openings_ = 1;
  std::optional<std::int64_t> lockCheckedAt_;
  QString openMessage_;
  MarkedArticlesWindow* marked_ = nullptr;
  NotesPanel* panel_ = nullptr;
  // Stored articles gone from their law (`lawAbsent` false) or whose law the library no longer
  // has, found each time the marked list opens.
  struct Away {
    notes::ArticleRecord record;
    bool lawAbsent = false;
    std::int64_t latest = 0;  // its newest mark, note or highlight
  };
  std::vector<Away> away_;
};

}  // namespace qv::reader
