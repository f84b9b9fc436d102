/*
 * The main reading window: it lays out a top panel of logos, a title line and stacked topic lists,
 * a read-only topic view, and a bottom bar with the code list and buttons, then fills the code
 * list from the catalogue. Picking a code opens its data set and refills the topic lists level by
 * level from key prefixes. Each chosen topic is extracted, passed through a hidden control by way
 * of a temporary file, and loaded into the view. A word search puts the found topics in list 1,
 * backed by a temporary results file, and F3 walks their hits. Each shown topic goes into a
 * back/forward history unless recordPaused is above zero. The code, topic, zoom and window place
 * are kept in settings when the window is destroyed and read back on its first activation.
 */
#include "main.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "ansi.h"
#include "application.h"
#include "article_lookup.h"
#include "combo_box.h"
#include "creditos.h"
#include "design.h"
#include "files.h"
#include "find_dialog.h"
#include "ir_para.h"
#include "label.h"
#include "message_box.h"
#include "os.h"
#include "panel.h"
#include "reading_settings.h"
#include "rich_edit.h"
#include "search.h"
#include "status.h"
#include "topic_display.h"
#include "topic_text.h"

namespace qv::reader {

TformLeis* formLeis = nullptr;

namespace {

// The panel starts as wide as its parent and as tall as asked, with a raised outer and lowered
// inner bevel of width 1; docking then decides which of the two sizes it keeps.
vcl::Panel* BevelledPanel(QWidget* parent, vcl::Align align, int height) {
  auto* panel = new vcl::Panel(parent);
  panel->SetBevels(vcl::Bevel::Raised, vcl::Bevel::Lowered, 1);
  panel->resize(parent->width(), height);
  vcl::SetAlign(panel, align);
  return panel;
}

// Auto-default is off, so taking the focus never makes the button the default one.
QPushButton* Button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

QLabel* Logo(QWidget* parent, const QString& asset, int left, int top, int width, int height) {
  auto* image = new QLabel(parent);
  image->setPixmap(LoadAsset(asset));
  image->setAlignment(Qt::AlignCenter);
  image->setGeometry(left, top, width, height);
  return image;
}

// The data texts are in code page 1252; they are turned into UTF-8 before becoming a QString.
QString FromAnsi(const std::string& text) { return QString::fromStdString(platform::Utf8From1252(text)); }

// The search button shows kCaptionProcurar in the tree state and kCaptionExibir while found topics
// are listed; kTitleTree follows the code's name in the title line of the tree state.
const QString kCaptionProcurar = QStringLiteral("&Procurar palavra");
const QString kTitleTree = QStringLiteral(" - Procura por tópicos");
const QString kCaptionExibir = QStringLiteral("&Exibir todos os tópicos");

}  // namespace

// Each call makes a new settings object in the native format of the user scope; the caller owns
// it.
std::unique_ptr<QSettings> UserSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvela"),
                                     QStringLiteral("quorvela"));
}

// Cuts the name at the earliest " (" or " —" found past its first character, then trims it;
// "Código Penal (parte geral)" gives "Código Penal", and a name without either mark comes back
// whole but trimmed.
QString ShortCodeName(const QString& displayName) {
  qsizetype end = displayName.size();
  for (const QString& mark : {QStringLiteral(" ("), QStringLiteral(" \u2014")}) {
    const qsizetype at = displayName.indexOf(mark);
    if (at > 0) end = std::min(end, at);
  }
  return displayName.left(end).trimmed();
}

std::string ProgramDir() {
  // The application folder is taken in the local 8-bit file name encoding before AsFolder shapes
  // it as a folder.
  return platform::os::AsFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

TformLeis::TformLeis(std::string appDir, std::string tempDir, CatalogueLoader loadCatalogue, std::string dataDir)
    : vcl::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tempDir(std::move(tempDir)),
      loadCatalogue(std::move(loadCatalogue)),
      programDir(std::move(appDir)),
      programDataDir(std::move(dataDir)) {
  // CreateDesign must come first: the reading actions hook the view's viewport and the code list,
  // and FormCreate fills lists that live on its panels.
  CreateDesign();
  CreateReadingActions();
  OnActivate = [this](QObject* sender) { FormActivate(sender); };
  OnCanResize = [this](QObject* sender, int& width, int& height, bool& resize) {
    FormCanResize(sender, width, height, resize);
  };
  FormCreate(this);
}

// Destruction saves the reading place and clears what the window leaves behind, through
// FormDestroy.
TformLeis::~TformLeis() { FormDestroy(this); }

void TformLeis::CreateDesign() {
  setWindowTitle(QStringLiteral("Quorvela"));
  setFont(DesignFont());
  SetClientSize(kDesignClientWidth, kDesignClientHeight);

  // Docked in creation order: the two edges first, the text area in what remains.
  panelCombo = BevelledPanel(this, vcl::Align::Top, 50);
  panelCombo->SetColor(Qt::white);
  panelButtons = BevelledPanel(this, vcl::Align::Bottom, 36);
  panelTexto = BevelledPanel(this, vcl::Align::Client, 327);
  panelBaseTexto = new vcl::Panel(panelTexto);
  panelBaseTexto->SetBevels(vcl::Bevel::None, vcl::Bevel::None);
  panelBaseTexto->SetBorderWidth(3);
  panelBaseTexto->SetColor(Qt::white);
  vcl::SetAlign(panelBaseTexto, vcl::Align::Client);

  // The label keeps its object name as text until SetTitleLine sets the real line.
  labelTitulo = new vcl::Label(QStringLiteral("labelTitulo"), panelCombo);
  QFont bold = labelTitulo->font();
  bold.setBold(true);
  labelTitulo->setFont(bold);
  labelTitulo->move(184, 7);
  labelTitulo->SetAutoSize(true);
  // The left logo and the title start at fixed design positions; SetLevelHeights later stretches
  // both logos as lists are added.
  imageLogo = Logo(panelCombo, QStringLiteral("logo.png"), 8, 4, 169, 43);
  ImageLogo2 = Logo(panelCombo, QStringLiteral("logo2.png"), 575, 4, 50, 43);

  // The text controls go on panels made above: the view on panelBaseTexto, the hidden loading
  // control on panelCombo.
  CreateTextControls();

  comboCodigos = new vcl::ComboBox(panelButtons);
  comboCodigos->setGeometry(6, 7, 203, 21);
  comboCodigos->OnChange = [this](QObject* sender) { comboCodigosChange(sender); };
  buttonProcurar = Button(panelButtons, QStringLiteral("&Procurar palavra"), 312, 7, 153, 21);
  buttonCreditos = Button(panelButtons, QStringLiteral("&Créditos"), 471, 7, 75, 21);
  buttonSair = Button(panelButtons, QStringLiteral("Sai&r"), 552, 7, 75, 21);
  // These three keep their distance from the right edge when the window grows; the code list stays
  // at the left.
  for (QWidget* button : {buttonProcurar, buttonCreditos, buttonSair}) vcl::AnchorTopRight(button);
  connect(buttonProcurar, &QPushButton::clicked, this, [this] { buttonProcurarClick(buttonProcurar); });
  connect(buttonCreditos, &QPushButton::clicked, this, [this] { buttonCreditosClick(buttonCreditos); });
  connect(buttonSair, &QPushButton::clicked, this, [this] { buttonSairClick(buttonSair); });
}

// The view of the topic, the hidden control that each topic passes through, and the find
// dialog of the word search.
void TformLeis::CreateTextControls() {
  // The view is read-only and wraps words, with only a vertical scroll bar; its text is replaced
  // on each topic.
  Texto = new vcl::TRichEdit(panelBaseTexto);
  Texto->SetReadOnly(true);
  Texto->SetWordWrap(true);
  Texto->SetScrollBars(vcl::ScrollStyle::Vertical);
  Texto->LoadPlainText("Texto");
  vcl::SetAlign(Texto, vcl::Align::Client);

  // The loading control is never shown: ShowTopic loads each topic into it, edits its engine, and
  // saves it back before the view reads it.
  LoadTxt = new vcl::TRichEdit(panelCombo);
  LoadTxt->SetReadOnly(true);
  LoadTxt->SetWordWrap(false);
  LoadTxt->SetScrollBars(vcl::ScrollStyle::None);
  LoadTxt->LoadPlainText("LoadTxt");
  LoadTxt->setGeometry(176, 2, 97, 46);
  LoadTxt->hide();

  FindDialog = new vcl::TFindDialog(this);
  FindDialog->OnFind = [this](QObject* sender) { FindDialogFind(sender); };
  // Closed without a search: the button's caption and its next press agree again.
  FindDialog->OnCancel = [this](QObject*) {
    // A search that already has results keeps searchMode on, so the button keeps its "Exibir"
    // caption for those results.
    if (searchIni == nullptr) searchMode = false;
  };
}

void TformLeis::FormCreate(QObject*) {
  searchMode = false;

  // The topic lists, hidden until a code is opened.
  for (int n = 1; n <= kTopicLevels; ++n) {
    auto* combo = new vcl::ComboBox(panelCombo);
    combo->setGeometry(184, 25 + 22 * (n - 1), 387, 21);
    combo->SetTag(n);
    combo->clear();
    combo->setCurrentIndex(0);
    combo->OnChange = [this](QObject* sender) { TopicComboChange(sender); };
    // The filter catches the mouse's back and forward buttons before the list takes them as a
    // click.
    combo->installEventFilter(this);
    combo->hide();
    topicCombos[n - 1] = combo;
  }

  // Keyboard order: the view, then the top panel (the loading control, the lists in level
  // order), then the bottom panel, where "Sair" comes before "Créditos".
  QWidget* previous = Texto;
  auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(LoadTxt);
  for (vcl::ComboBox* combo : topicCombos) chain(combo);
  for (QWidget* next : std::initializer_list<QWidget*>{comboCodigos, buttonProcurar, buttonSair, buttonCreditos}) {
    chain(next);
  }

  currentCode = 0;
  levelCount = 0;
  appDir = programDir;
  // An empty data folder given at construction means the folder is derived from the program's
  // folder.
  dataDir = programDataDir.empty() ? datasets::DataFolder(appDir) : programDataDir;

  comboCodigos->clear();
  int count = 0;
  // Entries past kMaxCodes are dropped, so each index of codeFiles matches the same row of the
  // code list.
  for (const datasets::CodeEntry& entry : loadCatalogue(dataDir)) {
    if (count >= datasets::kMaxCodes) break;
    codeFiles[count] = entry.baseName;  // whole: a cut name would open files that do not exist
    ++count;
    comboCodigos->addItem(FromAnsi(entry.displayName));
  }

  // No code at all ends the program after the message, since nothing could be read.
  if (comboCodigos->count() == 0) {
    vcl::ErrorBox(this, QStringLiteral("Arquivos de dados não localizados. Reinstale o programa."));
    vcl::Terminate();
  } else {
    comboCodigos->setCurrentIndex(0);  // opened by the first activation, not here
  }
}

void TformLeis::FormCanResize(QObject*, int& newWidth, int& newHeight, bool& resize) {
  // Sizes below the floor are refused; any size at or above it passes unchanged.
  if (newWidth < kFloorWidth || newHeight < kFloorHeight) resize = false;
}

// Opening a code ends any search: the captions return to the tree state, the old index and results
// object are let go, and the results file is removed before the new data set opens.
void TformLeis::comboCodigosChange(QObject*) {
  searchMode = false;
  buttonProcurar->setText(kCaptionProcurar);
  SetTitleLine(comboCodigos->currentText() + kTitleTree);
  currentCode = std::clamp(comboCodigos->currentIndex(), 0, kTopicLevels - 1);
  dataSet.indexIni.reset();
  searchIni.reset();
  const std::string results = TempFilePath("~temp.ini");
  if (!results.empty() && platform::FileExists(results)) platform::DeleteFile(results);
  dataSet = datasets::OpenDataSetFromFolder(dataDir, codeFiles[currentCode]);
  // An empty prefix rebuilds from the top, so every list is refilled along first children before
  // list 1's first topic is shown.
  BuildTopicLevels({});
  topicCombos[0]->setCurrentIndex(0);
  TopicComboChange(topicCombos[0]);
}

// Refills the lists below the prefix's depth and leaves those at or above it as they are. With
// prefix "2-1" (depth 2), lists 3 up to the old levelCount are hidden first, then each collected
// level fills the next list, from list 3, at its first item.
void TformLeis::BuildTopicLevels(const std::string& prefix) {
  const int depth = datasets::KeyDepth(prefix);
  const datasets::TopicLevels collected = datasets::CollectTopicLevels(dataSet, prefix);
  // From the top, list 1 goes too: it may hold the found topics of a code whose index has no
  // level at all (levelCount 0), which the search flow shows all the same.
  const int lastInUse = depth == 0 ? std::max(levelCount, 1) : levelCount;
  for (int n = depth + 1; n <= std::min(lastInUse, kTopicLevels); ++n) topicCombos[n - 1]->hide();
  int n = depth;
  for (const std::vector<std::string>& titles : collected.levels) {
    // Levels deeper than kTopicLevels have no list and are dropped.
    if (++n > kTopicLevels) break;
    QStringList items;
    items.reserve(static_cast<qsizetype>(titles.size()));
    for (const std::string& title : titles) items.append(FromAnsi(title));
    vcl::ComboBox* combo = topicCombos[n - 1];
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(0);
    combo->show();
  }
  const int count = std::min(collected.levelCount, kTopicLevels);
  // Without any level (an index without topic 1) the panel keeps its designed height, which
  // leaves room for the title line and the logos.
  SetLevelHeights(std::max(count, 1));
  // levelCount becomes the collected count capped at kTopicLevels; TopicComboChange and
  // OpenTreeTopic read it as the number of lists in use.
  levelCount = count;
}

// Each level past the first adds 22 pixels to both logos and the top panel: three levels give
// logos 87 high and a panel of 94.
void TformLeis::SetLevelHeights(int levels) {
  imageLogo->resize(imageLogo->width(), 43 + 22 * (levels - 1));
  ImageLogo2->resize(ImageLogo2->width(), imageLogo->height());
  panelCombo->resize(panelCombo->width(), 50 + 22 * (levels - 1));
}

// Finds the changed list's level from its tag, clamped to 1..kTopicLevels, with level 1 for a
// sender that is not a list; this holds both for a choice by the user and for the calls made in
// code.
void TformLeis::TopicComboChange(QObject* sender) {
  const auto* changed = qobject_cast<vcl::ComboBox*>(sender);
  const int level = changed != nullptr ? std::clamp(changed->Tag(), 1, kTopicLevels) : 1;
  // chosen, the 1-based row of list 1, is only read in search mode, where it numbers a result
  // entry.
  const int chosen = topicCombos[0]->currentIndex() + 1;

  if (searchMode && searchIni != nullptr) {
    // With results open, list 1 holds found topics, and its row picks the stored key of that
    // result.
    ShowTopic(dataSet.dataText, datasets::ReadResultEntry(*searchIni, chosen));
    return;
  }
  // An index without topic 1 has no lists to choose from (list 1 may still hold the items of
  // the code before): the view stays empty.
  if (levelCount < 1) {
    Texto->Clear();
    return;
  }
  std::vector<int> positions;
  positions.reserve(kTopicLevels);
  // The key is built from the lists down to the changed one, then the lists below are rebuilt from
  // it. With levelCount 3 and the third row of list 1 chosen, the prefix is "3", lists 2 and 3
  // reset to their first rows, and the loop below makes the key "3-1-1".
  for (int n = 1; n <= level; ++n) positions.push_back(topicCombos[n - 1]->currentIndex() + 1);
  std::string key = datasets::ComposeKey(positions);
  BuildTopicLevels(key);
  for (int n = level + 1; n <= levelCount; ++n) {
    key += '-';
    key += std::to_string(topicCombos[n - 1]->currentIndex() + 1);
  }
  ShowTopic(dataSet.dataText, key);
}

void TformLeis::ShowTopic(const std::string& text, const std::string& key) {
  // The topic is cut from the data text with the data set's header, making a document the
  // rich-text controls can load.
  const std::string document = datasets::ExtractTopic(text, dataSet.headerText, key);
  // Nothing runs between emptying the view and loading it again: it is drawn once, with what
  // it holds at the end (the empty view when a step fails).
  Texto->LinesBeginUpdate();
  Texto->Clear();

  // The document goes to the staging file as it is, whatever its length.
  const std::string staging = TempFilePath("~temp.rtf");
  // Each step runs only if the one before it succeeded, so shown is false at the first failure and
  // the view stays empty.
  bool shown =
      !staging.empty() && platform::WriteFileAtomically(staging, document) && LoadTxt->LinesLoadFromFile(staging);
  if (shown) {
    // Leading blank lines are dropped, and in search mode the word is marked, on the hidden
    // control before the result is saved back.
    datasets::RemoveLeadingBlankLines(LoadTxt->Engine());
    if (searchMode) datasets::MarkWord(LoadTxt->Engine(), SearchWord());
    LoadTxt->Changed();
    shown = LoadTxt->LinesSaveToFile(staging) && Texto->LinesLoadFromFile(staging);
  }
  Texto->LinesEndUpdate();
  // Hits of the previous topic no longer apply; currentHit -1 means none shown yet.
  hitPositions.clear();
  currentHit = -1;
  currentKey = key;
  // OpenTreeTopic and ShowPlace raise recordPaused while they drive the lists, so their steps in
  // between are not recorded and a replay from the history does not add to it.
  if (recordPaused == 0) history.Visit(CurrentPlace());
  if (!shown) {
    vcl::ErrorBox(this, QStringLiteral("Erro na exibição do tópico."));
    // A topic that cannot be shown ends the program after the message.
    vcl::Terminate();
    return;
  }
  // The staging file is removed only after a successful show.
  platform::DeleteFile(staging);

  // A topic opens at its first hit: the view does not leave the person before a screen
  // without any.
  if (searchMode) {
    // Hits are found in the view's plain text and turned into view positions; a topic with none
    // keeps hitPositions empty, so F3 does nothing.
    std::vector<int> starts;
    for (const datasets::Range& range : datasets::HighlightRanges(Texto->Text(), SearchWord())) {
      starts.push_back(range.start);
    }
    hitPositions = Texto->ViewPositions(starts);
    if (!hitPositions.empty()) ShowHit(0);
  }
}

void TformLeis::ShowHit(int index) {
  if (hitPositions.empty()) return;
  // Clamping keeps F3 at the last hit and Shift+F3 at the first instead of wrapping.
  currentHit = std::clamp(index, 0, static_cast<int>(hitPositions.size()) - 1);
  Texto->Render();
  QTextCursor cursor(Texto->document());
  // A hit past the document end is held to characterCount - 1, the last position a cursor can
  // take.
  cursor.setPosition(std::min(hitPositions[currentHit], Texto->document()->characterCount() - 1));
  Texto->setTextCursor(cursor);
  // Two lines of what comes before stay in sight above the hit.
  const QRect place = Texto->cursorRect(cursor);
  QScrollBar* bar = Texto->verticalScrollBar();
  // The scroll moves the hit's line to two line heights below the top: a line at y 300 and 15 high
  // raises the scroll value by 270.
  bar->setValue(bar->value() + place.top() - 2 * place.height());
}

std::string TformLeis::SearchWord() const {
  // A character the code page cannot hold stands in no data text: such a word finds nothing.
  if (!platform::Utf8To1252(FindDialog->FindText().toStdString())) return {};
  return FindDialog->FindText1252();
}

void TformLeis::FormDestroy(QObject*) {
  // The place is saved first, while the lists and the view still hold the current topic.
  RememberPlace();
  delete formCreditos;
  formCreditos = nullptr;
  const std::string stale = TempFilePath("~temp.qvl");
  // The staging files of earlier runs of this name are removed if present.
  if (!stale.empty() && platform::FileExists(stale)) platform::DeleteFile(stale);
}

// Runs once: OnActivate is cleared at the end. The credits window goes back to its plain credits
// state, with OK shown and the loading label hidden, and then the code chosen in FormCreate is
// opened and the saved place restored over it.
void TformLeis::FormActivate(QObject*) {
  if (formCreditos != nullptr) {
    formCreditos->hide();
    vcl::SetStayOnTop(formCreditos, false);
    formCreditos->buttonOK->show();
    formCreditos->labelCarrega->hide();
  }
  if (comboCodigos->count() > 0) {
    comboCodigosChange(comboCodigos);
    RestorePlace();
  }
  OnActivate = nullptr;
}

void TformLeis::buttonSairClick(QObject*) { close(); }

// Entering search opens the find dialog; if Execute reports that it did not open, the mode flips
// back. Leaving search reopens the code's tree through comboCodigosChange, which also discards the
// results.
void TformLeis::buttonProcurarClick(QObject*) {
  searchMode = !searchMode;
  if (searchMode) {
    if (!FindDialog->Execute()) searchMode = false;
    return;
  }
  comboCodigosChange(comboCodigos);
  buttonProcurar->setText(kCaptionProcurar);
  SetTitleLine(comboCodigos->currentText() + kTitleTree);
}

// Runs a search of the current code's ".prc" text through callbacks: ready opens the results file
// and freezes the window, progress moves the bar, and each found entry is stored and listed in
// list 1. After it, list 1 shows the found topics, or the old tree comes back with a message.
void TformLeis::FindDialogFind(QObject*) {
  // searchMode is set here too, because ShowPlace calls this method directly without the button.
  searchMode = true;
  buttonProcurar->setText(kCaptionExibir);
  SetTitleLine(comboCodigos->currentText() + QStringLiteral(" - Procura por: \"") + FindDialog->FindText() +
               QStringLiteral("\""));
  FindDialog->CloseDialog();
  const std::string word = SearchWord();

  // List 1 as it stood, to put back if the results cannot be written.
  vcl::ComboBox* list = topicCombos[0];
  QStringList treeItems;
  int treeIndex = -1;
  bool writeFailed = false;
  // Without a status window, the search runs with no progress bar.
  QProgressBar* bar = formStatus != nullptr ? formStatus->Status : nullptr;
  datasets::CodeSearchCalls calls;
  calls.ready = [&](int lineCount) {
    const std::string resultsPath = TempFilePath("~temp.ini");
    if (!resultsPath.empty()) searchIni = datasets::ResetResultsFile(resultsPath);
    // A false return reports that results cannot be kept; the results file is reset each time a
    // search is ready.
    if (searchIni == nullptr) return false;
    if (bar != nullptr) {
      bar->setValue(0);
      // The bar's range is the 0-based line numbers: 500 lines give 0 to 499.
      if (lineCount > 0) bar->setMaximum(lineCount - 1);
    }
    // The window is disabled while ProcessMessages runs, so no click or key can act on a
    // half-filled list.
    setEnabled(false);
    if (formStatus != nullptr) formStatus->show();
    // The list is refilled out of sight; only the bar is repainted while the scan runs.
    list->setUpdatesEnabled(false);
    return true;
  };
  calls.progress = [bar, &writeFailed](int line) {
    // After a failed write, neither the bar nor the event loop is advanced again for the rest of
    // the scan.
    if (writeFailed) return;
    if (bar != nullptr) bar->setValue(line);
    vcl::ProcessMessages();
  };
  calls.entry = [&](const datasets::SearchEntry& entry) {
    if (writeFailed) return;
    if (entry.number == 1) {
      for (int i = 0; i < list->count(); ++i) treeItems.append(list->itemText(i));
      treeIndex = list->currentIndex();
      list->clear();
    }
    // Once one entry cannot be written, every later entry is skipped, and list 1 is put back when
    // the scan ends.
    if (!datasets::WriteResultEntry(*searchIni, entry.number, entry.key)) {
      writeFailed = true;
      return;
    }
    list->addItem(FromAnsi(entry.title));
  };
  const datasets::CodeSearch search = datasets::SearchCode(
      datasets::CodeFilePathInFolder(dataDir, codeFiles[currentCode], ".prc"), word, dataSet, calls);
  // A text that could not be read ends the search with its own message; the results file, if
  // opened, is removed.
  if (search.end == datasets::CodeSearchEnd::kUnreadable) {
    EndFailedSearch(QStringLiteral("Erro na leitura do texto de procura."));
    return;
  }
  if (search.end == datasets::CodeSearchEnd::kStopped) {
    EndFailedSearch(QStringLiteral("Erro na gravação dos resultados da procura."));
    return;
  }
  const datasets::SearchResults& results = search.results;
  // List painting and the window come back before any message, so the message is shown over a
  // working window.
  list->setUpdatesEnabled(true);

  if (formStatus != nullptr) formStatus->hide();
  setEnabled(true);

  if (writeFailed) {
    list->clear();
    list->addItems(treeItems);
    list->setCurrentIndex(treeIndex);
    EndFailedSearch(QStringLiteral("Erro na gravação dos resultados da procura."));
    return;
  }
  if (!results.empty()) {
    // Found topics use only list 1; the lists of deeper levels are hidden and the top panel
    // shrinks to one row.
    for (int n = 2; n <= kTopicLevels; ++n) topicCombos[n - 1]->hide();
    list->show();  // hidden still when the code's index has no topic 1
    SetLevelHeights(1);
    list->setCurrentIndex(0);
    TopicComboChange(list);
    return;
  }
  // No topic contains the word: the results are let go and the window goes back to the tree
  // captions.
  searchIni.reset();
  vcl::ErrorBox(this, QStringLiteral("Palavra não encontrada"));
  LeaveSearchCaptions();
}

// A search that could not read its text or keep its results: nothing of it stays behind, and
// the window is back in the tree state.
void TformLeis::EndFailedSearch(const QString& message) {
  if (searchIni != nullptr) {
    searchIni.reset();
    platform::DeleteFile(TempFilePath("~temp.ini"));
  }
  vcl::ErrorBox(this, message);
  LeaveSearchCaptions();
}

void TformLeis::LeaveSearchCaptions() {
  searchMode = false;
  buttonProcurar->setText(kCaptionProcurar);
  SetTitleLine(comboCodigos->currentText() + kTitleTree);
}

void TformLeis::buttonCreditosClick(QObject*) {
  if (formCreditos != nullptr) formCreditos->exec();
}

bool TformLeis::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The window system's own show events (a restore from the task bar) leave the window
      // where the user put it.
      if (event->spontaneous()) break;
      if (!RestorePosition()) vcl::CentreOnScreen(this);
      if (windowHandle() != nullptr) windowHandle()->installEventFilter(this);  // for its exposure
      activateWindow();  // showing activates it even where no window manager does
      break;
    case QEvent::Move:
    case QEvent::WindowActivate:
      // The size of the frame is known only once the window is on the screen (a window
      // manager reports it after it has framed the window).
      if (windowHandle() != nullptr && windowHandle()->isExposed()) FitOpeningSize();
      break;
    default:
      break;
  }
  return vcl::Form::event(event);
}

// F3 and Shift+F3 reach here from the view, and from any other control that has no use for them.
void TformLeis::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F3 && !hitPositions.empty()) {
    // Shift+F3 steps back and F3 forward; without hits the key goes on to the base handler.
    ShowHit(event->modifiers().testFlag(Qt::ShiftModifier) ? currentHit - 1 : currentHit + 1);
    event->accept();
    return;
  }
  vcl::Form::keyPressEvent(event);
}

bool TformLeis::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Texto->viewport()) {
    if (event->type() == QEvent::Wheel) {
      const auto* wheel = static_cast<QWheelEvent*>(event);
      if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
        // The view's own zoom would change only the text without a size of its own.
        if (wheel->angleDelta().y() != 0) SetZoom(ZoomStep(ZoomPercent(), wheel->angleDelta().y()));
        return true;
      }
    }
  }
  // The lists would take the mouse's back and forward buttons for a click of their own.
  if (event->type() == QEvent::MouseButtonPress &&
      (watched == Texto->viewport() || qobject_cast<vcl::ComboBox*>(watched) != nullptr)) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::BackButton || mouse->button() == Qt::ForwardButton) {
      mouse->button() == Qt::BackButton ? GoBack() : GoForward();
      return true;
    }
  }
  // The fit is queued so that it runs after the exposure has been handled and the frame's size is
  // known.
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    QMetaObject::invokeMethod(this, &TformLeis::FitOpeningSize, Qt::QueuedConnection);
  }
  return vcl::Form::eventFilter(watched, event);
}

// Grows a window smaller than the floor to at least the floor in each direction: 600 by 400
// against a floor of 640 by 480 becomes 640 by 480. A window at the floor or above is left alone.
void TformLeis::FitOpeningSize() {
  const QSize outer = OuterSize();
  if (outer.width() >= kFloorWidth && outer.height() >= kFloorHeight) return;
  // A remembered place keeps its corner; the window grows from there.
  if (SetOuterSize(std::max(outer.width(), kFloorWidth), std::max(outer.height(), kFloorHeight)) && !positionRestored) {
    vcl::CentreOnScreen(this);
  }
}

// Closing the main window ends the program; the windows are destroyed after the event loop.
void TformLeis::closeEvent(QCloseEvent* event) {
  event->accept();
  vcl::Terminate();
}

// The name is joined without a separator, so it lies in tempDir only when tempDir ends in one; an
// empty tempDir gives an empty path, which callers take as no file.
std::string TformLeis::TempFilePath(const char* name) const {
  if (tempDir.empty()) return {};
  return tempDir + name;
}

// The reading commands: actions of the window, so that their keys work wherever the focus is,
// and the same actions in the view's context menu.
void TformLeis::CreateReadingActions() {
  // Each action belongs to the window, with window-wide shortcuts, so the keys work from any
  // control in it.
  auto action = [this](const QString& text, QList<QKeySequence> keys, auto slot) {
    auto* created = new QAction(text, this);
    created->setShortcuts(keys);
    created->setShortcutContext(Qt::WindowShortcut);
    connect(created, &QAction::triggered, this, slot);
    addAction(created);
    return created;
  };
  actionIrPara = action(QStringLiteral("&Ir para o artigo…"), {QKeySequence(Qt::CTRL | Qt::Key_G)}, [this] {
    if (irPara == nullptr) {
      // The article dialog is made on its first use and kept; its OnGo hands the typed text to
      // GoToArticle, whose empty answer means success.
      irPara = new TformIrPara(this);
      irPara->OnGo = [this](const QString& typed) { return GoToArticle(typed); };
    }
    irPara->Execute();
  });
  actionVoltar = action(QStringLiteral("&Voltar"), {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { GoBack(); });
  actionAvancar = action(QStringLiteral("&Avançar"), {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { GoForward(); });
  actionAumentar =
      action(QStringLiteral("A&umentar o texto"),
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { ZoomIn(); });
  actionReduzir =
      action(QStringLiteral("&Reduzir o texto"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomOut(); });
  actionNormal =
      action(QStringLiteral("Tamanho &normal do texto"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { ZoomReset(); });
  actionCopiar = action(QStringLiteral("Copiar com a &referência"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                        [this] { CopyWithReference(); });
  actionImprimir = action(QStringLiteral("Im&primir…"), {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { PrintTopic(); });
  actionPdf = action(QStringLiteral("&Salvar como PDF…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                     [this] { SaveTopicAsPdf(); });
  actionAtalhos = action(QStringLiteral("A&talhos"), {QKeySequence(Qt::Key_F1)}, [this] { ShowShortcuts(); });

  Texto->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Texto, &QWidget::customContextMenuRequested, this, &TformLeis::ShowTextMenu);
  // The view's viewport is filtered for the Ctrl+wheel zoom and the mouse's back and forward
  // buttons; the code list here, and the topic lists in FormCreate, for the mouse buttons.
  Texto->viewport()->installEventFilter(this);
  comboCodigos->installEventFilter(this);

  // Printing and saving as PDF ask through these two functions and do nothing when they are unset
  // or when the person cancels.
  AskPrinter = [this](QPrinter& printer) {
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    return dialog.exec() == QDialog::Accepted;
  };
  AskPdfPath = [this](const QString& suggested) {
    return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como PDF"), suggested,
                                        QStringLiteral("Documentos PDF (*.pdf)"));
  };
}

void TformLeis::ShowTextMenu(const QPoint& at) {
  // The standard menu wants viewport coordinates, while the request gives coordinates of the view
  // itself.
  std::unique_ptr<QMenu> menu(Texto->createStandardContextMenu(Texto->viewport()->mapFrom(Texto, at)));
  menu->addSeparator();
  menu->addAction(actionCopiar);
  menu->addAction(actionIrPara);
  menu->addSeparator();
  // Back and forward are greyed only while the menu is open and the history has no step that way.
  actionVoltar->setEnabled(history.CanGoBack());
  actionAvancar->setEnabled(history.CanGoForward());
  menu->addAction(actionVoltar);
  menu->addAction(actionAvancar);
  menu->addSeparator();
  menu->addAction(actionAumentar);
  menu->addAction(actionReduzir);
  menu->addAction(actionNormal);
  menu->addSeparator();
  menu->addAction(actionImprimir);
  menu->addAction(actionPdf);
  menu->addSeparator();
  menu->addAction(actionAtalhos);
  menu->exec(Texto->mapToGlobal(at));
  // Their keys work whether or not there is a step that way.
  actionVoltar->setEnabled(true);
  actionAvancar->setEnabled(true);
}

// Builds the list shown by the shortcuts window: each reading action's keys and text without its
// access-key marker, with the mouse and wheel gestures beside back, forward and enlarge, then the
// search, copy, button and list keys.
std::vector<Shortcut> TformLeis::Shortcuts() const {
  std::vector<Shortcut> list;
  for (QAction* action : {actionIrPara, actionVoltar, actionAvancar, actionAumentar, actionReduzir, actionNormal,
                          actionCopiar, actionImprimir, actionPdf, actionAtalhos}) {
    QString text = action->text();
    text.remove(QLatin1Char('&'));
    Shortcut shortcut{action->shortcuts(), text, {}};
    if (action == actionVoltar) shortcut.other = QStringLiteral("botão Voltar do mouse");
    if (action == actionAvancar) shortcut.other = QStringLiteral("botão Avançar do mouse");
    if (action == actionAumentar) shortcut.other = QStringLiteral("Ctrl+roda do mouse");
    list.push_back(shortcut);
  }
  list.push_back({{QKeySequence(Qt::Key_F3)}, QStringLiteral("Próxima ocorrência da palavra procurada"), {}});
  list.push_back(
      {{QKeySequence(Qt::SHIFT | Qt::Key_F3)}, QStringLiteral("Ocorrência anterior da palavra procurada"), {}});
  list.push_back({{QKeySequence(QKeySequence::Copy)}, QStringLiteral("Copiar o texto selecionado"), {}});
  list.push_back({{QKeySequence(QKeySequence::SelectAll)}, QStringLiteral("Selecionar todo o texto"), {}});
  // The buttons' access keys, from their captions; in search mode the search button reads the
  // other caption.
  for (const QString& caption : {kCaptionProcurar, kCaptionExibir, buttonCreditos->text(), buttonSair->text()}) {
    QString text = caption;
    text.remove(QLatin1Char('&'));
    // The key comes from the caption's marker: "&Procurar palavra" gives Alt+P.
    list.push_back({{QKeySequence::mnemonic(caption)}, text, {}});
  }
  // The lists' own keys.
  list.push_back({{QKeySequence(Qt::ALT | Qt::Key_Down), QKeySequence(Qt::ALT | Qt::Key_Up), QKeySequence(Qt::Key_F4)},
                  QStringLiteral("Abrir ou fechar a lista"),
                  {}});
  list.push_back({{QKeySequence(Qt::Key_Up), QKeySequence(Qt::Key_Down), QKeySequence(Qt::Key_PageUp),
                   QKeySequence(Qt::Key_PageDown), QKeySequence(Qt::Key_Home), QKeySequence(Qt::Key_End)},
                  QStringLiteral("Escolher na lista (ou rolar o texto)"),
                  {}});
  list.push_back({{QKeySequence(Qt::Key_Tab), QKeySequence(Qt::SHIFT | Qt::Key_Backtab)},
                  QStringLiteral("Passar à lista ou ao botão seguinte, ou ao anterior"),
                  {}});
  return list;
}

void TformLeis::ShowShortcuts() {
  // The shortcuts window is made once with the list of that moment and then only shown and raised
  // again.
  if (atalhos == nullptr) atalhos = new TformAtalhos(this, Shortcuts());
  atalhos->show();
  atalhos->raise();
  atalhos->activateWindow();
}

void TformLeis::SetTitleLine(const QString& line) {
  titleLine = line;
  // The line ends before the logo at the right.
  const int room = ImageLogo2->x() - labelTitulo->x() - 4;
  labelTitulo->setText(labelTitulo->fontMetrics().elidedText(line, Qt::ElideRight, room));
  labelTitulo->setToolTip(line);
}

TopicPlace TformLeis::CurrentPlace() const {
  // A place in the tree is the code and key; with results open it also keeps the search word and
  // the 1-based row of the result in list 1.
  TopicPlace place{currentCode, currentKey, {}, 0};
  if (searchMode && searchIni != nullptr) {
    place.searchWord = FindDialog->FindText().toStdString();
    place.resultEntry = topicCombos[0]->currentIndex() + 1;
  }
  return place;
}

// Opens the topic of a key such as "4-2" in a code: rows 4 and 2 are chosen in lists 1 and 2, with
// lists rebuilt below each level but the last, and then the choice in list 2 fills deeper levels
// along first children and shows the topic. Returns false, with the lists left as far as they got,
// when a part is out of range.
bool TformLeis::OpenTreeTopic(int code, const std::string& key) {
  if (code < 0 || code >= comboCodigos->count() || !datasets::IsTopicKey(key)) return false;
  ++recordPaused;
  // Changing code, or leaving search, goes through comboCodigosChange, which shows a topic the
  // raised recordPaused keeps out of the history.
  if (code != currentCode || searchMode) {
    comboCodigos->setCurrentIndex(code);
    comboCodigosChange(comboCodigos);
  }
  std::vector<int> positions;
  for (const QString& part : QString::fromStdString(key).split(QLatin1Char('-'))) positions.push_back(part.toInt());
  const int depth = static_cast<int>(positions.size());
  bool placed = true;
  std::string prefix;
  for (int n = 1; placed && n <= depth; ++n) {
    vcl::ComboBox* combo = topicCombos[n - 1];
    placed = n <= levelCount && positions[n - 1] >= 1 && positions[n - 1] <= combo->count();
    if (!placed) break;
    combo->setCurrentIndex(positions[n - 1] - 1);
    prefix += (n > 1 ? "-" : "") + std::to_string(positions[n - 1]);
    // The levels below are refilled along first children, as a choice in this list does.
    if (n < depth) BuildTopicLevels(prefix);
  }
  // The count is lowered before the last change, so the topic finally shown is the one put in the
  // history.
  --recordPaused;
  if (placed) TopicComboChange(topicCombos[depth - 1]);
  return placed;
}

// Answers an empty string once an article opened, or else a message to show. "Art. 5" gives the
// message "O artigo 5 não existe neste código." if no code holds it, but the search is made with
// the whole trimmed text.
QString TformLeis::GoToArticle(const QString& typed) {
  const QString label = typed.trimmed();
  if (label.isEmpty()) return QStringLiteral("Digite o número do artigo.");
  QString named = label;
  named.remove(QRegularExpression(QStringLiteral("^art(igo)?\\.?\\s*"), QRegularExpression::CaseInsensitiveOption));
  const QString missing = QStringLiteral("O artigo %1 não existe neste código.").arg(named.isEmpty() ? label : named);
  const std::optional<std::string> label1252 = platform::Utf8To1252(label.toStdString());
  if (!label1252) return missing;
  const std::vector<std::string> names(codeFiles.begin(), codeFiles.begin() + comboCodigos->count());
  // The current code is searched through its open index; each other code of its volumes reads its
  // own ".idx" file. The first key that opens wins.
  for (const int code : datasets::VolumesOf(names, currentCode)) {
    std::string key;
    if (code == currentCode && dataSet.indexIni != nullptr) {
      key = datasets::FindArticle(*dataSet.indexIni, *label1252);
    } else if (code != currentCode) {
      const platform::IniFile index(datasets::CodeFilePathInFolder(dataDir, names[code], ".idx"));
      key = datasets::FindArticle(index, *label1252);
    }
    if (!key.empty() && OpenTreeTopic(code, key)) return {};
  }
  return missing;
}

void TformLeis::ShowPlace(const TopicPlace& place) {
  // Nothing shown while a place is replayed is recorded, including the topic OpenTreeTopic shows
  // at its end.
  ++recordPaused;
  if (place.searchWord.empty()) {
    OpenTreeTopic(place.code, place.key);
  } else {
    const QString word = QString::fromStdString(place.searchWord);
    // The results at hand serve again; another word or code is searched anew.
    if (!(searchMode && searchIni != nullptr && place.code == currentCode && FindDialog->FindText() == word)) {
      if (place.code != currentCode) {
        comboCodigos->setCurrentIndex(place.code);
        comboCodigosChange(comboCodigos);
      }
      FindDialog->SetFindText(word);
      FindDialogFind(FindDialog);
    }
    vcl::ComboBox* list = topicCombos[0];
    // A result row outside list 1, as when a new search found fewer topics, leaves the search on
    // its first topic.
    if (searchMode && searchIni != nullptr && place.resultEntry >= 1 && place.resultEntry <= list->count()) {
      list->setCurrentIndex(place.resultEntry - 1);
      TopicComboChange(list);
    }
  }
  --recordPaused;
}

void TformLeis::GoBack() {
  if (const std::optional<TopicPlace> place = history.Back()) ShowPlace(*place);
}

void TformLeis::GoForward() {
  if (const std::optional<TopicPlace> place = history.Forward()) ShowPlace(*place);
}

// Every zoom change goes through ClampZoom, so keys, wheel and saved values share one range.
int TformLeis::ZoomPercent() const { return Texto->Zoom(); }
void TformLeis::SetZoom(int percent) { Texto->SetZoom(ClampZoom(percent)); }
void TformLeis::ZoomIn() { SetZoom(ZoomStep(ZoomPercent(), 1)); }
void TformLeis::ZoomOut() { SetZoom(ZoomStep(ZoomPercent(), -1)); }
void TformLeis::ZoomReset() { SetZoom(100); }

// The copied text is the selection, or the whole topic without one, with Qt's paragraph and line
// separators as newlines and no trailing newline, followed by "(short code name, topic title)"; a
// topic "Texto" gives "Texto\n(Código Penal, Art. 1)".
QString TformLeis::TextWithReference() const {
  QString text = Texto->textCursor().hasSelection() ? Texto->textCursor().selectedText() : Texto->toPlainText();
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  while (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  const QString title = FromAnsi(datasets::TopicTitle(dataSet, currentKey));
  return text + QStringLiteral("\n(") + ShortCodeName(comboCodigos->currentText()) + QStringLiteral(", ") + title +
         QStringLiteral(")");
}

void TformLeis::CopyWithReference() { QGuiApplication::clipboard()->setText(TextWithReference()); }

QString TformLeis::PrintHeading() const {
  return comboCodigos->currentText() + QStringLiteral("\n") + FromAnsi(datasets::TopicTitle(dataSet, currentKey));
}

// The view's zoom is set to 100, the document cloned and the zoom put back, so the copy has the
// text's own size. A block break goes at the start, and the heading's two lines go before it,
// joined by a line separator so they stay one paragraph.
std::unique_ptr<QTextDocument> TformLeis::PrintableTopic() const {
  // Printed at the document's own size, whatever the zoom of the view.
  const int zoom = Texto->Zoom();
  Texto->SetZoom(100);
  Texto->Render();
  std::unique_ptr<QTextDocument> document(Texto->document()->clone());
  Texto->SetZoom(zoom);
  QTextCursor cursor(document.get());
  cursor.movePosition(QTextCursor::Start);
  QTextCharFormat heading;
  heading.setFontWeight(QFont::Bold);
  heading.setFontPointSize(12);
  QTextBlockFormat block;
  block.setBottomMargin(12);
  cursor.insertBlock(block, heading);
  cursor.movePosition(QTextCursor::Start);
  const QStringList lines = PrintHeading().split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0) cursor.insertText(QString(QChar::LineSeparator), heading);
    cursor.insertText(lines[i], heading);
  }
  return document;
}

void TformLeis::PrintTopic() {
  QPrinter printer(QPrinter::HighResolution);
  // The heading's two lines become one document name joined by " — ".
  printer.setDocName(PrintHeading().replace(QLatin1Char('\n'), QStringLiteral(" — ")));
  if (!AskPrinter || !AskPrinter(printer)) return;
  PrintableTopic()->print(&printer);
}

// Writes the printable topic as an A4 PDF to memory and then to the path; answers an empty string
// on success or a message naming the folder.
QString TformLeis::WriteTopicPdf(const QString& path) const {
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setTitle(PrintHeading().replace(QLatin1Char('\n'), QStringLiteral(" — ")));
    writer.setCreator(QStringLiteral("Quorvela"));
    PrintableTopic()->print(&writer);
  }
  // Written beside its place and renamed into it: a failure leaves no half-written file.
  if (bytes.isEmpty() || !platform::WriteFileAtomically(QFile::encodeName(path).toStdString(),
                                                        std::string_view(bytes.data(), bytes.size()))) {
    return QStringLiteral(
               "Não foi possível gravar o arquivo PDF em \"%1\". Verifique se a pasta existe e aceita "
               "novos arquivos.")
        .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
  }
  return {};
}

void TformLeis::SaveTopicAsPdf() {
  // Characters that file names on Windows do not accept become spaces, and runs of spaces close
  // up: the suggestion reads like "Código Penal - Art. 1.pdf" in the documents folder.
  QString suggested = FromAnsi(datasets::TopicTitle(dataSet, currentKey));
  suggested.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]")), QStringLiteral(" "));
  suggested = ShortCodeName(comboCodigos->currentText()) + QStringLiteral(" - ") + suggested.simplified() +
              QStringLiteral(".pdf");
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  const QString path = AskPdfPath ? AskPdfPath(QDir(folder).filePath(suggested)) : QString();
  if (path.isEmpty()) return;
  const QString problem = WriteTopicPdf(path);
  if (!problem.isEmpty()) vcl::ErrorBox(this, problem);
}

void TformLeis::mousePressEvent(QMouseEvent* event) {
  // Back and forward pressed on the window outside the filtered controls also move through the
  // history.
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    event->button() == Qt::BackButton ? GoBack() : GoForward();
    event->accept();
    return;
  }
  vcl::Form::mousePressEvent(event);
}

// A remembered code or topic that no longer exists leaves the first code's first topic, which
// the activation has just shown.
void TformLeis::RestorePlace() {
  if (!OpenSettings) return;
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (settings == nullptr) return;
  const ReadingPlace place = LoadReadingPlace(*settings);
  // Set once the settings could be opened, so that RememberPlace never saves over the saved place
  // from a window that was never activated.
  placeRestored = true;
  SetZoom(place.zoom);
  if (place.code.isEmpty()) return;
  const std::string code = QFile::encodeName(place.code).toStdString();
  const std::string key = place.key.toStdString();
  for (int i = 0; i < comboCodigos->count(); ++i) {
    if (codeFiles[i] != code) continue;
    // The place already on screen is not opened a second time.
    if (i == currentCode && key == currentKey) return;
    // Only the code's index is opened, to check that the key names a topic with a title before any
    // list changes.
    const datasets::DataSet index{
        std::make_unique<platform::IniFile>(datasets::CodeFilePathInFolder(dataDir, codeFiles[i], ".idx")), {}, {}};
    if (datasets::IsTopicKey(key) && !datasets::TopicTitle(index, key).empty()) {
      OpenTreeTopic(i, key);
      // Where the reading goes on, the history begins.
      history = TopicHistory();
      history.Visit(CurrentPlace());
    }
    return;
  }
}

void TformLeis::RememberPlace() {
  if (!OpenSettings || !placeRestored) return;
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (settings == nullptr) return;
  ReadingPlace place;
  // The code is kept by its file name, not its row, and RestorePlace finds it by that name again.
  place.code = QFile::decodeName(QByteArray::fromStdString(codeFiles[currentCode]));
  place.key = QString::fromStdString(currentKey);
  place.zoom = ZoomPercent();
  // The frame's corner is kept, which RestorePosition moves back to; the size is that of the
  // client area.
  place.position = frameGeometry().topLeft();
  place.size = size();
  SaveReadingPlace(*settings, place);
}

// Places the window at its saved corner when the saved frame is reachable on one of the screens'
// available areas; returns false, leaving the window as it was, when there is no saved corner or
// no such screen.
bool TformLeis::RestorePosition() {
  if (!OpenSettings) return false;
  const std::unique_ptr<QSettings> settings = OpenSettings();
  if (settings == nullptr) return false;
  const ReadingPlace place = LoadReadingPlace(*settings);
  if (!place.position) return false;
  // The window's size is fixed by its design; only a larger one is kept.
  const QSize client = place.size.value_or(size()).expandedTo(QSize(kDesignClientWidth, kDesignClientHeight));
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  const QRect frame(*place.position, client + FrameExtra());
  if (!ReachableOnScreens(frame, screens)) return false;
  if (client != size()) SetClientSize(client.width(), client.height());
  move(*place.position);
  // FitOpeningSize reads this flag so that it does not centre a window that was put back in its
  // place.
  positionRestored = true;
  return true;
}

}  // namespace qv::reader
