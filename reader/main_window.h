#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "os.h"
#include "atalhos.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "remembered_place.h"
#include "shortcut_list.h"
#include "topic_history.h"
#include "form.h"

class QLabel;
class QPrinter;
class QPushButton;

namespace qv::vcl {
class ComboBox;
class Label;
class Panel;
class TFindDialog;
class TRichEdit;
}  // namespace qv::vcl

namespace qv::reader {

// Reads the catalogue of a data folder (ending in '/').
using CatalogueLoader = std::function<std::vector<datasets::CodeEntry>(const std::string& dataDir)>;

class NotesRoom;
class NotesSearch;
class AllCodesSearch;
class NoteHiding;
class LibraryUpdate;
class ReadingCommands;
class ReferenceLinks;
class SearchFlow;
class TformIrPara;
class TopicExport;
class TopicSelector;
class TopicView;
class WindowLayout;

// The main window: the list of codes and the buttons at the bottom, the cascading topic lists
// at the top and the view of the current topic in between. It builds the design and hands each
// event to the room that owns it: the topic selector, the topic view, the search flow, the
// reading commands, the export, the shortcuts list and the remembered place, all over one
// reading session.
class TformLeis : public vcl::Form {
  Q_OBJECT

 public:
  static constexpr int kTopicLevels = ReadingSession::kTopicLevels;
  static constexpr int kFloorWidth = 640;  // outer size, frame included
  static constexpr int kFloorHeight = 440;
  static constexpr int kDesignClientWidth = 633;
  static constexpr int kDesignClientHeight = 413;

  // `appDir` ends in '/'; `tempDir` is the running copy's private temporary folder (ending in
  // '/', or empty when it could not be made). The codes are read from `dataDir` (ending in '/';
  // empty for appDir + "dados/"), its catalogue through `loadCatalogue`.
  explicit TformLeis(std::string appDir = platform::os::ProgramFolder(), std::string tempDir = {},
                     CatalogueLoader loadCatalogue = &datasets::LoadCatalogueFromFolder, std::string dataDir = {});
  ~TformLeis() override;

  // Controls of the design.
  vcl::Panel* panelTexto;
  vcl::Panel* panelCombo;
  vcl::Panel* panelButtons;
  vcl::Panel* panelBaseTexto;
  vcl::TRichEdit* Texto;
  vcl::ComboBox* comboCodigos;
  QPushButton* buttonProcurar;
  QPushButton* buttonSair;
  vcl::Label* labelTitulo;
  QLabel* imageLogo;
  vcl::TRichEdit* LoadTxt;
  vcl::TFindDialog* FindDialog;
  QPushButton* buttonCreditos;
  QLabel* ImageLogo2;

  // Event handlers.
  void FormCreate(QObject* sender);
  void FormCanResize(QObject* sender, int& newWidth, int& newHeight, bool& resize);
  void comboCodigosChange(QObject* sender);
  void TopicComboChange(QObject* sender);
  void FormDestroy(QObject* sender);
  void FormActivate(QObject* sender);
  void buttonSairClick(QObject* sender);
  void buttonProcurarClick(QObject* sender);
  void FindDialogFind(QObject* sender);
  void buttonCreditosClick(QObject* sender);

  // Read access for the program's other units and for tests.
  const std::array<vcl::ComboBox*, kTopicLevels>& TopicCombos() const;
  const std::array<std::string, kTopicLevels>& CodeFiles() const { return session_.CodeFiles(); }
  const std::string& AppDir() const { return session_.AppDir(); }
  const std::string& DataDir() const { return session_.DataDir(); }
  const std::string& TempDir() const { return session_.TempDir(); }
  bool SearchMode() const { return session_.SearchMode(); }
  // In search mode, the view's positions of the shown topic's hits, and the one last scrolled to.
  const std::vector<int>& HitPositions() const;
  int CurrentHit() const;
  int CurrentCode() const { return session_.CurrentCode(); }
  int LevelCount() const { return session_.LevelCount(); }
  const ReadingSession& Session() const { return session_; }
  // The room of the topic view, where a feature decorates the topics shown.
  TopicView& View() const { return *view_; }
#ifdef QV_HAS_NOTES
  // The person's marks and notes; opened at AppDataLocation unless `notesPath` was set first.
  NotesRoom& Notes() const { return *notes_; }
  // "Procurar também nas anotações".
  NotesSearch& NotesFind() const { return *notesSearch_; }
#endif
  // The room of the search over every code.
  AllCodesSearch& AllCodes() const { return *allCodes_; }
  // Opens the find dialog for a search over every code.
  void FindInAllCodes();
  // "Ocultar notas de alteração"; with `reshow` the topic shown follows at once.
  void SetNotesHidden(bool on, bool reshow);
  bool NotesHidden() const { return session_.HideNotes(); }
  // The lines held to the reading measure or running the view's width; the menu's check follows.
  void SetLinesLimited(bool on);
  // The places of the search's word in the notes hidden from the topic shown.
  int HiddenNoteHits() const;
  // Shows the current topic again, as it stands in the lists or the results.
  void ShowTopicAgain();
  QAction* ActionNotes() const { return readingActions.notas; }

  // Reading commands, each reached by a key, the view's context menu and the "Atalhos" window.
  // Opens the article `typed` of the current code (or of another volume of its law) as a choice
  // in the lists would; the message to show when it cannot, empty when it did.
  QString GoToArticle(const QString& typed);
  void GoBack();
  void GoForward();
  void ZoomIn();
  void ZoomOut();
  void ZoomReset();
  int ZoomPercent() const;
  // The selected text (the whole topic without a selection) and its reference on a line of its
  // own, as the clipboard receives it.
  QString TextWithReference() const;
  void CopyWithReference();
  // The heading a printed topic carries: the code's name and the topic's title.
  QString PrintHeading() const;
  void PrintTopic();
  void SaveTopicAsPdf();
  // Writes the topic shown as a PDF; the message to show when it cannot, empty when it did.
  QString WriteTopicPdf(const QString& path) const;
  void ShowShortcuts();
  // Shows the topic on the screen again (its decorations changed), as no step of the history.
  void RedrawTopic();

  // Every key of the window with its command, the lists' and the buttons' own keys included.
  std::vector<Shortcut> Shortcuts() const;

  // Seams for the dialogs of the platform: the printer chosen (false when the person cancels)
  // and the path of the PDF to write (empty when the person cancels).
  std::function<bool(QPrinter& printer)> AskPrinter;
  std::function<QString(const QString& suggested)> AskPdfPath;
  // Where the place is remembered; set before the window is first shown.
  SettingsOpener OpenSettings;

  const TopicHistory& History() const { return session_.History(); }
  const std::string& CurrentKey() const { return session_.CurrentKey(); }
  // The title line as a whole; the label shows it cut with "…" where it would run under the logo.
  const QString& TitleLine() const { return titleLine; }
  void SetTitleLine(const QString& line);
  TformIrPara* IrPara() const { return irPara; }
  TformAtalhos* AtalhosWindow() const { return atalhos; }
  QAction* ActionPdf() const { return readingActions.pdf; }
  const ReadingActions& Actions() const { return readingActions; }
  // The room that updates the library (F5) and adds laws.
  LibraryUpdate& Library() const { return *update_; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void CreateDesign();
  void CreateTextControls();
  void CreateReadingActions();
  void ShowTextMenu(const QPoint& at);
  // Shows topic `key` of the open code, marked with the search's word in search mode.
  void ShowTopic(const std::string& key);
  // Grows the window to the floor when the frame the window system adds leaves it short.
  void FitOpeningSize();

  ReadingSession session_;
  std::unique_ptr<TopicSelector> selector_;
  std::unique_ptr<TopicView> view_;
  std::unique_ptr<SearchFlow> search_;
  std::unique_ptr<AllCodesSearch> allCodes_;
  std::unique_ptr<NoteHiding> noteHiding_;
  std::unique_ptr<ReadingCommands> commands_;
  std::unique_ptr<TopicExport> export_;
  std::unique_ptr<RememberedPlace> place_;
  WindowLayout* layout_ = nullptr;  // owned by the window
  std::unique_ptr<LibraryUpdate> update_;
#ifdef QV_HAS_NOTES
  std::unique_ptr<NotesRoom> notes_;
  std::unique_ptr<NotesSearch> notesSearch_;
#endif
  std::unique_ptr<ReferenceLinks> links_;

  QString titleLine;
  TformIrPara* irPara = nullptr;
  TformAtalhos* atalhos = nullptr;
  ReadingActions readingActions;
  CatalogueLoader loadCatalogue;
  std::string programDir;      // given at construction; FormCreate takes it into the session
  std::string programDataDir;  // likewise for the data folder

  friend struct TformLeisProbe;  // tests reach the state through it
};

extern TformLeis* formLeis;

}  // namespace qv::reader
