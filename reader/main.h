#pragma once

#include <QSettings>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "atalhos.h"
#include "catalogue.h"
#include "dataset.h"
#include "form.h"
#include "profile.h"
#include "topic_history.h"

class QAction;
class QLabel;
class QPrinter;
class QPushButton;
class QTextDocument;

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

// The folder of the program file, ending in '/'.
std::string ProgramDir();

// Opens the person's settings; the window remembers nothing without one.
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;
// The person's settings in the platform's usual place.
std::unique_ptr<QSettings> UserSettings();

// The code's short name, as a reference cites it: the display name up to " (" or " —".
QString ShortCodeName(const QString& displayName);

class TformIrPara;

// The main window: the list of codes and the buttons at the bottom, the cascading topic lists
// at the top and the view of the current topic in between. It holds all of the program's
// state for the whole run.
class TformLeis : public vcl::Form {
  Q_OBJECT

 public:
  static constexpr int kTopicLevels = 31;
  static constexpr int kFloorWidth = 640;  // outer size, frame included
  static constexpr int kFloorHeight = 440;
  static constexpr int kDesignClientWidth = 633;
  static constexpr int kDesignClientHeight = 413;

  // `appDir` ends in '/'; `tempDir` is the running copy's private temporary folder (ending in
  // '/', or empty when it could not be made). The codes are read from `dataDir` (ending in '/';
  // empty for appDir + "dados/"), its catalogue through `loadCatalogue`.
  explicit TformLeis(std::string appDir = ProgramDir(), std::string tempDir = {},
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
  void FormDestroy(QObject* sender);
  void FormActivate(QObject* sender);
  void buttonSairClick(QObject* sender);
  void buttonProcurarClick(QObject* sender);
  void FindDialogFind(QObject* sender);
  void buttonCreditosClick(QObject* sender);

  // Read access for the program's other units and for tests.
  const std::array<vcl::ComboBox*, kTopicLevels>& TopicCombos() const { return topicCombos; }
  const std::array<std::string, kTopicLevels>& CodeFiles() const { return codeFiles; }
  const std::string& AppDir() const { return appDir; }
  const std::string& DataDir() const { return dataDir; }
  const std::string& TempDir() const { return tempDir; }
  bool SearchMode() const { return searchMode; }
  // In search mode, the view's positions of the shown topic's hits, and the one last scrolled to.
  const std::vector<int>& HitPositions() const { return hitPositions; }
  int CurrentHit() const { return currentHit; }
  int CurrentCode() const { return currentCode; }
  int LevelCount() const { return levelCount; }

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

  // Every key of the window with its command, the lists' and the buttons' own keys included.
  std::vector<Shortcut> Shortcuts() const;

  // Seams for the dialogs of the platform: the printer chosen (false when the person cancels)
  // and the path of the PDF to write (empty when the person cancels).
  std::function<bool(QPrinter& printer)> AskPrinter;
  std::function<QString(const QString& suggested)> AskPdfPath;
  // Where the place is remembered; set before the window is first shown.
  SettingsOpener OpenSettings;

  const TopicHistory& History() const { return history; }
  const std::string& CurrentKey() const { return currentKey; }
  // The title line as a whole; the label shows it cut with "…" where it would run under the logo.
  const QString& TitleLine() const { return titleLine; }
  TformIrPara* IrPara() const { return irPara; }
  TformAtalhos* AtalhosWindow() const { return atalhos; }
  QAction* ActionPdf() const { return actionPdf; }

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void CreateDesign();
  void CreateTextControls();
  void TopicComboChange(QObject* sender);
  // Refills the topic lists below `prefix` along first children and sizes the top panel.
  void BuildTopicLevels(const std::string& prefix);
  // Shows the topic `key` of `text` through the staging file and the hidden control.
  void ShowTopic(const std::string& text, const std::string& key);
  // In search mode, scrolls the view to hit `index` (F3, Shift+F3), a few lines below the top.
  void ShowHit(int index);
  // Sets the heights of the top panel and the logos for `levels` topic lists.
  void SetLevelHeights(int levels);
  // The find dialog's word in Windows-1252; empty when the code page cannot hold it.
  std::string SearchWord() const;
  void EndFailedSearch(const QString& message);
  // searchMode off, and the captions of the tree state.
  void LeaveSearchCaptions();
  // Grows the window to the floor when the frame the window system adds leaves it short.
  void FitOpeningSize();
  // Path of one of the temporary files inside the private temporary folder; empty without one.
  std::string TempFilePath(const char* name) const;

  void CreateReadingActions();
  void ShowTextMenu(const QPoint& at);
  void SetTitleLine(const QString& line);
  void SetZoom(int percent);
  // Opens topic `key` of code `code` through the lists, as if chosen there; false when the code
  // has no such topic.
  bool OpenTreeTopic(int code, const std::string& key);
  void ShowPlace(const TopicPlace& place);
  TopicPlace CurrentPlace() const;
  // The topic shown, with the heading, as a document to print.
  std::unique_ptr<QTextDocument> PrintableTopic() const;
  void RestorePlace();
  void RememberPlace();
  bool RestorePosition();

  TopicHistory history;
  int recordPaused = 0;  // showing a place of the history, or on the way to one
  std::string currentKey;
  QString titleLine;
  bool placeRestored = false;
  bool positionRestored = false;
  TformIrPara* irPara = nullptr;
  TformAtalhos* atalhos = nullptr;
  QAction* actionIrPara = nullptr;
  QAction* actionVoltar = nullptr;
  QAction* actionAvancar = nullptr;
  QAction* actionAumentar = nullptr;
  QAction* actionReduzir = nullptr;
  QAction* actionNormal = nullptr;
  QAction* actionCopiar = nullptr;
  QAction* actionImprimir = nullptr;
  QAction* actionPdf = nullptr;
  QAction* actionAtalhos = nullptr;

  std::array<vcl::ComboBox*, kTopicLevels> topicCombos{};
  std::array<std::string, kTopicLevels> codeFiles;  // base names of the usable codes
  datasets::DataSet dataSet;                        // the open code: indexIni, headerText, dataText
  std::unique_ptr<platform::IniFile> searchIni;
  bool searchMode = false;
  std::vector<int> hitPositions;
  int currentHit = -1;
  int currentCode = 0;
  int levelCount = 0;
  std::string appDir;
  std::string dataDir;  // the data folder: appDir + "dados/" unless the person named another

  std::string tempDir;
  CatalogueLoader loadCatalogue;
  std::string programDir;      // given at construction; FormCreate takes it into appDir
  std::string programDataDir;  // likewise for dataDir

  friend struct TformLeisProbe;  // tests reach the state through it
};

extern TformLeis* formLeis;

}  // namespace qv::reader
