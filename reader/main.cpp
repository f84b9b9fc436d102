#include "reader/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "datasets/search.h"
#include "datasets/topic_display.h"
#include "datasets/topic_text.h"
#include "platform/ansi.h"
#include "platform/files.h"
#include "platform/os.h"
#include "vcl/application.h"
#include "vcl/combo_box.h"
#include "vcl/find_dialog.h"
#include "vcl/label.h"
#include "vcl/message_box.h"
#include "vcl/panel.h"
#include "vcl/rich_edit.h"
#include "reader/creditos.h"
#include "reader/design.h"
#include "reader/status.h"

namespace qv::reader {

TformLeis* formLeis = nullptr;

namespace {

vcl::Panel* BevelledPanel(QWidget* parent, vcl::Align align, int height) {
  auto* panel = new vcl::Panel(parent);
  panel->SetBevels(vcl::Bevel::Raised, vcl::Bevel::Lowered, 1);
  panel->resize(parent->width(), height);
  vcl::SetAlign(panel, align);
  return panel;
}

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

QString FromAnsi(const std::string& text) { return QString::fromStdString(platform::Utf8From1252(text)); }

const QString kCaptionProcurar = QStringLiteral("&Procurar palavra");
const QString kTitleTree = QStringLiteral(" - Procura por tópicos");
const QString kCaptionExibir = QStringLiteral("&Exibir todos os tópicos");

}  // namespace

std::string ProgramDir() {
  return platform::os::AsFolder(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

TformLeis::TformLeis(std::string appDir, std::string tempDir, CatalogueLoader loadCatalogue, std::string dataDir)
    : vcl::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tempDir(std::move(tempDir)),
      loadCatalogue(std::move(loadCatalogue)),
      programDir(std::move(appDir)),
      programDataDir(std::move(dataDir)) {
  CreateDesign();
  OnActivate = [this](QObject* sender) { FormActivate(sender); };
  OnCanResize = [this](QObject* sender, int& width, int& height, bool& resize) {
    FormCanResize(sender, width, height, resize);
  };
  FormCreate(this);
}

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

  labelTitulo = new vcl::Label(QStringLiteral("labelTitulo"), panelCombo);
  QFont bold = labelTitulo->font();
  bold.setBold(true);
  labelTitulo->setFont(bold);
  labelTitulo->move(184, 7);
  labelTitulo->SetAutoSize(true);
  imageLogo = Logo(panelCombo, QStringLiteral("logo.png"), 8, 4, 169, 43);
  ImageLogo2 = Logo(panelCombo, QStringLiteral("logo2.png"), 575, 4, 50, 43);

  CreateTextControls();

  comboCodigos = new vcl::ComboBox(panelButtons);
  comboCodigos->setGeometry(6, 7, 203, 21);
  comboCodigos->OnChange = [this](QObject* sender) { comboCodigosChange(sender); };
  buttonProcurar = Button(panelButtons, QStringLiteral("&Procurar palavra"), 312, 7, 153, 21);
  buttonCreditos = Button(panelButtons, QStringLiteral("&Créditos"), 471, 7, 75, 21);
  buttonSair = Button(panelButtons, QStringLiteral("Sai&r"), 552, 7, 75, 21);
  for (QWidget* button : {buttonProcurar, buttonCreditos, buttonSair}) vcl::AnchorTopRight(button);
  connect(buttonProcurar, &QPushButton::clicked, this, [this] { buttonProcurarClick(buttonProcurar); });
  connect(buttonCreditos, &QPushButton::clicked, this, [this] { buttonCreditosClick(buttonCreditos); });
  connect(buttonSair, &QPushButton::clicked, this, [this] { buttonSairClick(buttonSair); });
}

// The view of the topic, the hidden control that each topic passes through, and the find
// dialog of the word search.
void TformLeis::CreateTextControls() {
  Texto = new vcl::TRichEdit(panelBaseTexto);
  Texto->SetReadOnly(true);
  Texto->SetWordWrap(true);
  Texto->SetScrollBars(vcl::ScrollStyle::Vertical);
  Texto->LoadPlainText("Texto");
  vcl::SetAlign(Texto, vcl::Align::Client);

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
  dataDir = programDataDir.empty() ? datasets::DataFolder(appDir) : programDataDir;

  comboCodigos->clear();
  int count = 0;
  for (const datasets::CodeEntry& entry : loadCatalogue(dataDir)) {
    if (count >= datasets::kMaxCodes) break;
    codeFiles[count] = entry.baseName;  // whole: a cut name would open files that do not exist
    ++count;
    comboCodigos->addItem(FromAnsi(entry.displayName));
  }

  if (comboCodigos->count() == 0) {
    vcl::ErrorBox(this, QStringLiteral("Arquivos de dados não localizados. Reinstale o programa."));
    vcl::Terminate();
  } else {
    comboCodigos->setCurrentIndex(0);  // opened by the first activation, not here
  }
}

void TformLeis::FormCanResize(QObject*, int& newWidth, int& newHeight, bool& resize) {
  if (newWidth < kFloorWidth || newHeight < kFloorHeight) resize = false;
}

void TformLeis::comboCodigosChange(QObject*) {
  searchMode = false;
  buttonProcurar->setText(kCaptionProcurar);
  labelTitulo->setText(comboCodigos->currentText() + kTitleTree);
  currentCode = std::clamp(comboCodigos->currentIndex(), 0, kTopicLevels - 1);
  dataSet.indexIni.reset();
  searchIni.reset();
  const std::string results = TempFilePath("~temp.ini");
  if (!results.empty() && platform::FileExists(results)) platform::DeleteFile(results);
  dataSet = datasets::OpenDataSetFromFolder(dataDir, codeFiles[currentCode]);
  BuildTopicLevels({});
  topicCombos[0]->setCurrentIndex(0);
  TopicComboChange(topicCombos[0]);
}

void TformLeis::BuildTopicLevels(const std::string& prefix) {
  const int depth = datasets::KeyDepth(prefix);
  const datasets::TopicLevels collected = datasets::CollectTopicLevels(dataSet, prefix);
  // From the top, list 1 goes too: it may hold the found topics of a code whose index has no
  // level at all (levelCount 0), which the search flow shows all the same.
  const int lastInUse = depth == 0 ? std::max(levelCount, 1) : levelCount;
  for (int n = depth + 1; n <= std::min(lastInUse, kTopicLevels); ++n) topicCombos[n - 1]->hide();
  int n = depth;
  for (const std::vector<std::string>& titles : collected.levels) {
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
  levelCount = count;
}

void TformLeis::SetLevelHeights(int levels) {
  imageLogo->resize(imageLogo->width(), 43 + 22 * (levels - 1));
  ImageLogo2->resize(ImageLogo2->width(), imageLogo->height());
  panelCombo->resize(panelCombo->width(), 50 + 22 * (levels - 1));
}

void TformLeis::TopicComboChange(QObject* sender) {
  const auto* changed = qobject_cast<vcl::ComboBox*>(sender);
  const int level = changed != nullptr ? std::clamp(changed->Tag(), 1, kTopicLevels) : 1;
  const int chosen = topicCombos[0]->currentIndex() + 1;

  if (searchMode && searchIni != nullptr) {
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
  const std::string document = datasets::ExtractTopic(text, dataSet.headerText, key);
  // Nothing runs between emptying the view and loading it again: it is drawn once, with what
  // it holds at the end (the empty view when a step fails).
  Texto->LinesBeginUpdate();
  Texto->Clear();

  // The document goes to the staging file as it is, whatever its length.
  const std::string staging = TempFilePath("~temp.rtf");
  bool shown =
      !staging.empty() && platform::WriteFileAtomically(staging, document) && LoadTxt->LinesLoadFromFile(staging);
  if (shown) {
    datasets::RemoveLeadingBlankLines(LoadTxt->Engine());
    if (searchMode) datasets::MarkWord(LoadTxt->Engine(), SearchWord());
    LoadTxt->Changed();
    shown = LoadTxt->LinesSaveToFile(staging) && Texto->LinesLoadFromFile(staging);
  }
  Texto->LinesEndUpdate();
  hitPositions.clear();
  currentHit = -1;
  if (!shown) {
    vcl::ErrorBox(this, QStringLiteral("Erro na exibição do tópico."));
    vcl::Terminate();
    return;
  }
  platform::DeleteFile(staging);

  // A topic opens at its first hit: the view does not leave the person before a screen
  // without any.
  if (searchMode) {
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
  currentHit = std::clamp(index, 0, static_cast<int>(hitPositions.size()) - 1);
  Texto->Render();
  QTextCursor cursor(Texto->document());
  cursor.setPosition(std::min(hitPositions[currentHit], Texto->document()->characterCount() - 1));
  Texto->setTextCursor(cursor);
  // Two lines of what comes before stay in sight above the hit.
  const QRect place = Texto->cursorRect(cursor);
  QScrollBar* bar = Texto->verticalScrollBar();
  bar->setValue(bar->value() + place.top() - 2 * place.height());
}

std::string TformLeis::SearchWord() const {
  // A character the code page cannot hold stands in no data text: such a word finds nothing.
  if (!platform::Utf8To1252(FindDialog->FindText().toStdString())) return {};
  return FindDialog->FindText1252();
}

void TformLeis::FormDestroy(QObject*) {
  delete formCreditos;
  formCreditos = nullptr;
  const std::string stale = TempFilePath("~temp.qvl");
  if (!stale.empty() && platform::FileExists(stale)) platform::DeleteFile(stale);
}

void TformLeis::FormActivate(QObject*) {
  if (formCreditos != nullptr) {
    formCreditos->hide();
    vcl::SetStayOnTop(formCreditos, false);
    formCreditos->buttonOK->show();
    formCreditos->labelCarrega->hide();
  }
  if (comboCodigos->count() > 0) comboCodigosChange(comboCodigos);
  OnActivate = nullptr;
}

void TformLeis::buttonSairClick(QObject*) { close(); }

void TformLeis::buttonProcurarClick(QObject*) {
  searchMode = !searchMode;
  if (searchMode) {
    if (!FindDialog->Execute()) searchMode = false;
    return;
  }
  comboCodigosChange(comboCodigos);
  buttonProcurar->setText(kCaptionProcurar);
  labelTitulo->setText(comboCodigos->currentText() + kTitleTree);
}

void TformLeis::FindDialogFind(QObject*) {
  searchMode = true;
  buttonProcurar->setText(kCaptionExibir);
  labelTitulo->setText(comboCodigos->currentText() + QStringLiteral(" - Procura por: \"") + FindDialog->FindText() +
                       QStringLiteral("\""));
  FindDialog->CloseDialog();
  const std::string word = SearchWord();

  // List 1 as it stood, to put back if the results cannot be written.
  vcl::ComboBox* list = topicCombos[0];
  QStringList treeItems;
  int treeIndex = -1;
  bool writeFailed = false;
  QProgressBar* bar = formStatus != nullptr ? formStatus->Status : nullptr;
  datasets::CodeSearchCalls calls;
  calls.ready = [&](int lineCount) {
    const std::string resultsPath = TempFilePath("~temp.ini");
    if (!resultsPath.empty()) searchIni = datasets::ResetResultsFile(resultsPath);
    if (searchIni == nullptr) return false;
    if (bar != nullptr) {
      bar->setValue(0);
      if (lineCount > 0) bar->setMaximum(lineCount - 1);
    }
    setEnabled(false);
    if (formStatus != nullptr) formStatus->show();
    // The list is refilled out of sight; only the bar is repainted while the scan runs.
    list->setUpdatesEnabled(false);
    return true;
  };
  calls.progress = [bar, &writeFailed](int line) {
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
    if (!datasets::WriteResultEntry(*searchIni, entry.number, entry.key)) {
      writeFailed = true;
      return;
    }
    list->addItem(FromAnsi(entry.title));
  };
  const datasets::CodeSearch search = datasets::SearchCode(
      datasets::CodeFilePathInFolder(dataDir, codeFiles[currentCode], ".prc"), word, dataSet, calls);
  if (search.end == datasets::CodeSearchEnd::kUnreadable) {
    EndFailedSearch(QStringLiteral("Erro na leitura do texto de procura."));
    return;
  }
  if (search.end == datasets::CodeSearchEnd::kStopped) {
    EndFailedSearch(QStringLiteral("Erro na gravação dos resultados da procura."));
    return;
  }
  const datasets::SearchResults& results = search.results;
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
    for (int n = 2; n <= kTopicLevels; ++n) topicCombos[n - 1]->hide();
    list->show();  // hidden still when the code's index has no topic 1
    SetLevelHeights(1);
    list->setCurrentIndex(0);
    TopicComboChange(list);
    return;
  }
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
  labelTitulo->setText(comboCodigos->currentText() + kTitleTree);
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
      vcl::CentreOnScreen(this);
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
    ShowHit(event->modifiers().testFlag(Qt::ShiftModifier) ? currentHit - 1 : currentHit + 1);
    event->accept();
    return;
  }
  vcl::Form::keyPressEvent(event);
}

bool TformLeis::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    QMetaObject::invokeMethod(this, &TformLeis::FitOpeningSize, Qt::QueuedConnection);
  }
  return vcl::Form::eventFilter(watched, event);
}

void TformLeis::FitOpeningSize() {
  const QSize outer = OuterSize();
  if (outer.width() >= kFloorWidth && outer.height() >= kFloorHeight) return;
  if (SetOuterSize(std::max(outer.width(), kFloorWidth), std::max(outer.height(), kFloorHeight))) {
    vcl::CentreOnScreen(this);
  }
}

// Closing the main window ends the program; the windows are destroyed after the event loop.
void TformLeis::closeEvent(QCloseEvent* event) {
  event->accept();
  vcl::Terminate();
}

std::string TformLeis::TempFilePath(const char* name) const {
  if (tempDir.empty()) return {};
  return tempDir + name;
}

}  // namespace qv::reader
