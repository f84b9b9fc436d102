/*
 * Builds the main reading window and wires its helper objects together. The constructor lays out
 * the panels and controls, then creates the search flow, the all-codes search, the reading
 * commands, export, the remembered place, reference links and library update, each sharing
 * `session_` and the selector or view, and gives them callbacks into one another. FormCreate fills
 * the code list from the data folder's catalogue. The first activation opens the selected code,
 * restores the remembered place and then clears OnActivate so this happens once. A choice in the
 * code list or a topic list flows through comboCodigosChange and TopicComboChange to ShowTopic,
 * which hands the view the key and, in search mode, the search word.
 */
#include "main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "all_codes_search.h"
#include "ansi.h"
#include "creditos.h"
#include "design.h"
#include "ir_para.h"
#include "note_hiding.h"
#include "library_update.h"
#include "library_update_window.h"
#include "reading_commands.h"
#include "reference_links.h"
#include "search_flow.h"
#include "topic_export.h"
#include "topic_selector.h"
#include "topic_view.h"
#ifdef QV_HAS_NOTES
#include "notes_room.h"
#include "notes_search.h"
#endif
#include "window_layout.h"
#include "application.h"
#include "combo_box.h"
#include "find_dialog.h"
#include "label.h"
#include "message_box.h"
#include "panel.h"
#include "rich_edit.h"

namespace qv::reader {

TformLeis* formLeis = nullptr;

namespace {

// A panel framed raised outside and lowered inside, as wide as its parent and `height` tall, then
// docked by `align`; CreateDesign relies on siblings docking in creation order.
vcl::Panel* BevelledPanel(QWidget* parent, vcl::Align align, int height) {
  auto* panel = new vcl::Panel(parent);
  panel->SetBevels(vcl::Bevel::Raised, vcl::Bevel::Lowered, 1);
  panel->resize(parent->width(), height);
  vcl::SetAlign(panel, align);
  return panel;
}

// setAutoDefault(false) keeps a focused button from turning into the default button that Enter
// would press.
QPushButton* Button(QWidget* parent, const QString& caption, int left, int top, int width, int height) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(left, top, width, height);
  button->setAutoDefault(false);
  return button;
}

// The asset is centred inside a fixed rectangle, so an image smaller or larger than the box keeps
// its place on the panel.
QLabel* Logo(QWidget* parent, const QString& asset, int left, int top, int width, int height) {
  auto* image = new QLabel(parent);
  image->setPixmap(LoadAsset(asset));
  image->setAlignment(Qt::AlignCenter);
  image->setGeometry(left, top, width, height);
  return image;
}

}  // namespace

// Order matters here: CreateDesign must come first because the helpers below take `*selector_` and
// `*view_`, which it creates. The two folders are only stored until FormCreate hands them to the
// session.
TformLeis::TformLeis(std::string appDir, std::string tempDir, CatalogueLoader loadCatalogue, std::string dataDir)
    : vcl::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint),
      session_(std::move(tempDir)),
      loadCatalogue(std::move(loadCatalogue)),
      programDir(std::move(appDir)),
      programDataDir(std::move(dataDir)) {
  CreateDesign();
  search_ = std::make_unique<SearchFlow>(*this, session_, *selector_);
  allCodes_ = std::make_unique<AllCodesSearch>(*this, session_, *selector_, *view_);
  commands_ = std::make_unique<ReadingCommands>(*this, session_, *selector_, *view_);
  commands_->ShowAllCodesPlace = [this](const TopicPlace& place) { allCodes_->ShowPlace(place); };
  // Code and key are read before comboCodigosChange, which opens the code's first topic and so
  // changes the session's current key. The pause covers both steps, so the history gets no entry
  // for that passing first topic.
  search_->ReopenCode = [this] {
    const ReadingSession::RecordingPause pause(session_);
    const int code = session_.CurrentCode();
    const std::string key = session_.CurrentKey();
    comboCodigosChange(comboCodigos);
    if (!key.empty()) commands_->OpenTreeTopic(code, key);
  };
  // RememberedPlace takes `*commands_`, so it is made after the reading commands.
  export_ = std::make_unique<TopicExport>(*this, session_, *view_);
  place_ = std::make_unique<RememberedPlace>(*this, session_, *commands_, *view_);
#ifdef QV_HAS_NOTES
  notes_ = std::make_unique<NotesRoom>(*this, session_, *commands_, NotesDatabasePath().toStdString());
  notesSearch_ = std::make_unique<NotesSearch>(*this, session_, *notes_);
  commands_->AboutMissingArticle = [this](const std::string& typed1252) { return notes_->AboutGoneArticle(typed1252); };
  // Both searches share the one notes search as their extras.
  search_->Extras = allCodes_->Extras = notesSearch_.get();
#endif
  // The links need `commands_` and ask the view which topic is shown. OnLibraryChanged below
  // points them at a new folder and code list after an update.
  links_ = std::make_unique<ReferenceLinks>(session_, *commands_, Texto);
  links_->ShownTopic = [this] { return view_->Key(); };
  update_ = std::make_unique<LibraryUpdate>(*this, session_, *commands_, this->loadCatalogue);
  update_->OnLibraryChanged = [this](const std::string& folder, const std::vector<datasets::CodeEntry>& codes) {
    links_->SetLibrary(folder, codes);
  };
  // Runs after `update_` and `view_` exist: it calls update_->CreateActions and reads
  // view_->LimitsLines.
  CreateReadingActions();
  // FormActivate sets OnActivate back to null, so this handler runs on the first activation only.
  OnActivate = [this](QObject* sender) { FormActivate(sender); };
  OnCanResize = [this](QObject* sender, int& width, int& height, bool& resize) {
    FormCanResize(sender, width, height, resize);
  };
  // FormCreate needs `links_` and the selector, so it comes after all helpers. The WindowLayout
  // below needs the lists that FormCreate creates.
  FormCreate(this);
  layout_ = new WindowLayout(*this, selector_->Lists());
}

TformLeis::~TformLeis() {
  update_.reset();  // its worker ends before the window goes
  // Runs in the destructor body, while every other helper member is still alive, so the place can
  // still be read from the session and the view.
  FormDestroy(this);
}

void TformLeis::CreateDesign() {
  setWindowTitle(QStringLiteral("Quorvela"));
  setFont(DesignFont());
  // The design's client area is 633 by 413; the panels below are sized to fit it.
  SetClientSize(kDesignClientWidth, kDesignClientHeight);

  // Docked in creation order: the two edges first, the text area in what remains.
  panelCombo = BevelledPanel(this, vcl::Align::Top, 50);
  panelCombo->SetColor(Qt::white);
  panelButtons = BevelledPanel(this, vcl::Align::Bottom, 36);
  // 413 − 50 (top) − 36 (bottom) = 327, the height the client-docked panel fills anyway.
  panelTexto = BevelledPanel(this, vcl::Align::Client, 327);
  panelBaseTexto = new vcl::Panel(panelTexto);
  panelBaseTexto->SetBevels(vcl::Bevel::None, vcl::Bevel::None);
  // The 3-pixel white border keeps the view's text off the panel's bevel.
  panelBaseTexto->SetBorderWidth(3);
  panelBaseTexto->SetColor(Qt::white);
  vcl::SetAlign(panelBaseTexto, vcl::Align::Client);

  labelTitulo = new vcl::Label(QStringLiteral("labelTitulo"), panelCombo);
  QFont bold = labelTitulo->font();
  bold.setBold(true);
  labelTitulo->setFont(bold);
  // x 184 is just right of the left logo, which ends at 8 + 169 = 177.
  labelTitulo->move(184, 7);
  labelTitulo->SetAutoSize(true);
  imageLogo = Logo(panelCombo, QStringLiteral("logo.png"), 8, 4, 169, 43);
  ImageLogo2 = Logo(panelCombo, QStringLiteral("logo2.png"), 575, 4, 50, 43);
  selector_ = std::make_unique<TopicSelector>(session_, panelCombo, imageLogo, ImageLogo2);

  // Comes after panelBaseTexto and panelCombo exist, because the TopicView is placed in them.
  CreateTextControls();

  comboCodigos = new vcl::ComboBox(panelButtons);
  comboCodigos->setGeometry(6, 7, 203, 21);
  comboCodigos->OnChange = [this](QObject* sender) { comboCodigosChange(sender); };
  buttonProcurar = Button(panelButtons, kCaptionProcurar, 312, 7, 153, 21);
  buttonCreditos = Button(panelButtons, QStringLiteral("&Créditos"), 471, 7, 75, 21);
  buttonSair = Button(panelButtons, QStringLiteral("Sai&r"), 552, 7, 75, 21);
  // Only the three buttons follow the right edge as the window widens; comboCodigos stays at the
  // left. 552 + 75 = 627 leaves 6 pixels to the 633-wide client edge.
  for (QWidget* button : {buttonProcurar, buttonCreditos, buttonSair}) vcl::AnchorTopRight(button);
  connect(buttonProcurar, &QPushButton::clicked, this, [this] { buttonProcurarClick(buttonProcurar); });
  connect(buttonCreditos, &QPushButton::clicked, this, [this] { buttonCreditosClick(buttonCreditos); });
  connect(buttonSair, &QPushButton::clicked, this, [this] { buttonSairClick(buttonSair); });
}

// The view of the topic, the hidden control that each topic passes through, and the find
// dialog of the word search.
void TformLeis::CreateTextControls() {
  view_ = std::make_unique<TopicView>(session_, this, panelBaseTexto, panelCombo);
  Texto = view_->View();
  LoadTxt = view_->Staging();
  noteHiding_ = std::make_unique<NoteHiding>(*this, session_, *view_);
  // After each topic is shown, the session first records the key, the find dialog's current text
  // and the chosen list entry. Then notes and note hiding update from that state.
  view_->OnShown = [this](const std::string& key) {
    session_.TopicShown(key, FindDialog->FindText().toStdString(), selector_->ChosenEntry());
#ifdef QV_HAS_NOTES
    if (notes_) notes_->TopicShown();
#endif
    noteHiding_->Shown();
  };

  FindDialog = new vcl::TFindDialog(this);
  FindDialog->OnFind = [this](QObject* sender) { FindDialogFind(sender); };
  // A cancel ends the single-code search only; an active all-codes search is left alone.
  FindDialog->OnCancel = [this](QObject*) {
    if (!allCodes_->Active()) search_->Cancelled();
  };
}

void TformLeis::FormCreate(QObject*) {
  // Search mode is switched off before any list exists, so the first code opens in tree mode.
  session_.SetSearchMode(false);

  // The topic lists, hidden until a code is opened.
  selector_->CreateLists([this](QObject* sender) { TopicComboChange(sender); }, this);

  // Keyboard order: the view, then the top panel (the loading control, the lists in level
  // order), then the bottom panel, where "Sair" comes before "Créditos".
  QWidget* previous = Texto;
  auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(LoadTxt);
  for (vcl::ComboBox* combo : selector_->Lists()) chain(combo);
  for (QWidget* next : std::initializer_list<QWidget*>{comboCodigos, buttonProcurar, buttonSair, buttonCreditos}) {
    chain(next);
  }

  // An empty data folder here stands for appDir + "dados/", as the constructor's parameters say.
  session_.SetFolders(programDir, programDataDir);
  // An update cut short is finished before anything of the folder is read.
  datasets::RecoverFolder(session_.DataDir());
  comboCodigos->clear();
  const std::vector<datasets::CodeEntry> entries = loadCatalogue(session_.DataDir());
  // Only the first `count` entries get a line, so index i of comboCodigos is entry i of the
  // catalogue and of the session's codes.
  const int count = session_.SetCodes(entries);
  links_->SetLibrary(session_.DataDir(), entries);
  for (int i = 0; i < count; ++i) {
    // Display names are Windows-1252 bytes and are converted to UTF-8 before Qt sees them.
    comboCodigos->addItem(QString::fromStdString(platform::Utf8From1252(entries[i].displayName)));
  }

  // With no usable code the window cannot show anything: the person gets the error and the program
  // ends.
  if (comboCodigos->count() == 0) {
    vcl::ErrorBox(this, QStringLiteral("Arquivos de dados não localizados. Reinstale o programa."));
    vcl::Terminate();
  } else {
    comboCodigos->setCurrentIndex(0);  // opened by the first activation, not here
  }
}

// A size under the floor is refused as a whole, not clamped. For example, 600 by 500 is rejected
// even though 500 clears the 440 height floor.
void TformLeis::FormCanResize(QObject*, int& newWidth, int& newHeight, bool& resize) {
  if (newWidth < kFloorWidth || newHeight < kFloorHeight) resize = false;
}

// Any search in progress is ended before the code changes. The lists are rebuilt from the empty
// prefix, and list 0's first item is chosen as if picked, so the code opens at its first topic.
void TformLeis::comboCodigosChange(QObject*) {
  allCodes_->End();
  search_->LeaveCaptions();
  session_.OpenCode(comboCodigos->currentIndex());
  selector_->BuildLevels({});
  selector_->Lists()[0]->setCurrentIndex(0);
  TopicComboChange(selector_->Lists()[0]);
}

void TformLeis::TopicComboChange(QObject* sender) {
  // Checks go from the most specific owner of the results list down to the plain tree. The first
  // that applies handles the choice and returns.
  const int level = selector_->LevelOf(sender);
#ifdef QV_HAS_NOTES
  if (session_.SearchMode() && notesSearch_->Owns(selector_->ResultsList()->currentIndex())) {
    notesSearch_->Choose(selector_->ResultsList()->currentIndex());
    return;
  }
#endif
  if (allCodes_->Active() && session_.SearchMode()) {
    allCodes_->Choose(selector_->ResultsList()->currentIndex());
    return;
  }
  // In search mode the chosen entry is a result, and the session maps it to its topic key.
  if (session_.ShowsResults()) {
    ShowTopic(session_.ResultKey(selector_->ChosenEntry()));
    return;
  }
  // An index without topic 1 has no lists to choose from (list 1 may still hold the items of
  // the code before): the view stays empty.
  if (session_.LevelCount() < 1) {
    view_->Clear();
    return;
  }
  ShowTopic(selector_->ChosenKey(level));
}

void TformLeis::ShowTopic(const std::string& key) {
  // The word goes to the view only in search mode, so tree browsing shows no hit marks.
  view_->Show(key, session_.SearchMode() ? std::optional<std::string>(search_->Word()) : std::nullopt);
}

// The place is saved before the credits window is deleted; the pointer is cleared so FormActivate
// and buttonCreditosClick see it gone.
void TformLeis::FormDestroy(QObject*) {
  place_->RememberPlace();
  delete formCreditos;
  formCreditos = nullptr;
}

// Returns the credits window to its dialog form: hidden, not on top, OK button shown, loading
// label hidden. Then the chosen code is opened and the remembered place restored over its first
// topic.
void TformLeis::FormActivate(QObject*) {
  if (formCreditos != nullptr) {
    formCreditos->hide();
    vcl::SetStayOnTop(formCreditos, false);
    formCreditos->buttonOK->show();
    formCreditos->labelCarrega->hide();
  }
  if (comboCodigos->count() > 0) {
    comboCodigosChange(comboCodigos);
    place_->RestorePlace();
  }
  OnActivate = nullptr;
}

void TformLeis::buttonSairClick(QObject*) { close(); }
void TformLeis::buttonProcurarClick(QObject*) { search_->ButtonClick(); }
void TformLeis::FindDialogFind(QObject*) {
  // The dialog's all-codes choice decides the route; a single-code find first ends any all-codes
  // search.
  if (FindDialog->AllCodes()) {
    allCodes_->Find();
    return;
  }
  allCodes_->End();
  search_->Find();
}

// QSignalBlocker keeps the checkbox in step without firing `toggled`, which would call back into
// this method. The early return skips the redraw when the session already has that value.
void TformLeis::SetNotesHidden(bool on, bool reshow) {
  if (readingActions.notas != nullptr && readingActions.notas->isChecked() != on) {
    const QSignalBlocker block(readingActions.notas);
    readingActions.notas->setChecked(on);
  }
  if (session_.HideNotes() == on) return;
  session_.SetHideNotes(on);
  if (reshow) ShowTopicAgain();
}

// Same checkbox sync as SetNotesHidden; the view keeps its measure and only the limit changes.
void TformLeis::SetLinesLimited(bool on) {
  if (readingActions.largura != nullptr && readingActions.largura->isChecked() != on) {
    const QSignalBlocker block(readingActions.largura);
    readingActions.largura->setChecked(on);
  }
  view_->SetMeasure(view_->Measure(), on);
}

int TformLeis::HiddenNoteHits() const { return noteHiding_->HiddenHits(); }

// The pause keeps the redraw of the same topic out of the history. With no current key there is
// nothing to redraw.
void TformLeis::ShowTopicAgain() {
  if (session_.CurrentKey().empty()) return;
  const ReadingSession::RecordingPause pause(session_);
  ShowTopic(session_.CurrentKey());
}

// Outside search mode this goes through the search button as a click would. In search mode the
// dialog is simply shown again, with all codes now ticked.
void TformLeis::FindInAllCodes() {
  FindDialog->SetAllCodes(true);
  if (!session_.SearchMode())
    buttonProcurarClick(buttonProcurar);
  else
    FindDialog->Execute();
}

void TformLeis::buttonCreditosClick(QObject*) {
  // Nothing in this file creates the credits window, so the button does nothing while the pointer
  // is null.
  if (formCreditos != nullptr) formCreditos->exec();
}

// These read accessors delegate to the selector and the view, which hold the state.
const std::array<vcl::ComboBox*, TformLeis::kTopicLevels>& TformLeis::TopicCombos() const { return selector_->Lists(); }
const std::vector<int>& TformLeis::HitPositions() const { return view_->HitPositions(); }
int TformLeis::CurrentHit() const { return view_->CurrentHit(); }

QString TformLeis::GoToArticle(const QString& typed) { return commands_->GoToArticle(typed); }
void TformLeis::GoBack() { commands_->GoBack(); }
void TformLeis::GoForward() { commands_->GoForward(); }
int TformLeis::ZoomPercent() const { return view_->Zoom(); }
void TformLeis::ZoomIn() { view_->ZoomBy(1); }
void TformLeis::ZoomOut() { view_->ZoomBy(-1); }
// 100 percent is the normal size; ZoomIn and ZoomOut step by +1 and −1.
void TformLeis::ZoomReset() { view_->SetZoom(100); }
QString TformLeis::TextWithReference() const { return commands_->TextWithReference(); }
void TformLeis::CopyWithReference() { commands_->CopyWithReference(); }
QString TformLeis::PrintHeading() const { return export_->PrintHeading(); }
void TformLeis::PrintTopic() { export_->PrintTopic(); }
void TformLeis::SaveTopicAsPdf() { export_->SaveTopicAsPdf(); }
QString TformLeis::WriteTopicPdf(const QString& path) const { return export_->WriteTopicPdf(path); }

std::vector<Shortcut> TformLeis::Shortcuts() const {
  // The buttons' captions are passed on so their & keys are listed among the window's shortcuts.
  return MainWindowShortcuts(readingActions, buttonCreditos->text(), buttonSair->text());
}

// Unlike ShowTopicAgain, this redraw sets up no recording pause.
void TformLeis::RedrawTopic() {
  if (!session_.CurrentKey().empty()) ShowTopic(session_.CurrentKey());
}

void TformLeis::ShowShortcuts() { ShowShortcutWindow(atalhos, this, Shortcuts()); }

void TformLeis::SetTitleLine(const QString& line) {
  // `titleLine` keeps the whole line. The label shows it cut to the gap before the right logo: at
  // the design positions that is 575 − 184 − 4 = 387 pixels. The tooltip carries the whole text.
  titleLine = line;
  // The line ends before the logo at the right.
  const int room = ImageLogo2->x() - labelTitulo->x() - 4;
#ifdef QV_HAS_NOTES
  const QString shown = notes_ ? notes_->DecorateTitle(line) : line;
  const QString tip = notes_ ? notes_->TitleTip(shown) : line;
#else
  const QString& shown = line;
  const QString& tip = line;
#endif
  labelTitulo->setText(labelTitulo->fontMetrics().elidedText(shown, Qt::ElideRight, room));
  labelTitulo->setToolTip(tip);
}

bool TformLeis::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      // The window system's own show events (a restore from the task bar) leave the window
      // where the user put it.
      if (event->spontaneous()) break;
      // A remembered position wins; only without one is the window centred.
      if (!place_->RestorePosition()) vcl::CentreOnScreen(this);
      // The filter lets eventFilter see the native window's Expose event.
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
  // F3 only steps when the shown topic has hits; otherwise it passes on to the base class.
  if (event->key() == Qt::Key_F3 && !view_->HitPositions().empty()) {
    // Shift+F3 steps one hit back, plain F3 one hit forward, from the hit last scrolled to.
    const int step = event->modifiers().testFlag(Qt::ShiftModifier) ? -1 : 1;
    view_->ShowHit(view_->CurrentHit() + step);
    event->accept();
    return;
  }
  vcl::Form::keyPressEvent(event);
}

void TformLeis::mousePressEvent(QMouseEvent* event) {
  // The mouse's back and forward buttons walk the history, as Alt+Left and Alt+Right do.
  if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
    event->button() == Qt::BackButton ? GoBack() : GoForward();
    event->accept();
    return;
  }
  vcl::Form::mousePressEvent(event);
}

bool TformLeis::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Texto->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers().testFlag(Qt::ControlModifier)) {
      // The view's own zoom would change only the text without a size of its own.
      if (wheel->angleDelta().y() != 0) view_->ZoomBy(wheel->angleDelta().y());
      return true;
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
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    // Queued, so the size is fitted after the expose has been handled and the frame is known.
    QMetaObject::invokeMethod(this, &TformLeis::FitOpeningSize, Qt::QueuedConnection);
  }
  return vcl::Form::eventFilter(watched, event);
}

// For example, an outer size of 630 by 450 becomes 640 by 450. The window is recentred only when
// the size really changed and no remembered position was restored.
void TformLeis::FitOpeningSize() {
  const QSize outer = OuterSize();
  if (outer.width() >= kFloorWidth && outer.height() >= kFloorHeight) return;
  // A remembered place keeps its corner; the window grows from there.
  if (SetOuterSize(std::max(outer.width(), kFloorWidth), std::max(outer.height(), kFloorHeight)) &&
      !place_->PositionRestored()) {
    vcl::CentreOnScreen(this);
  }
}

// Closing the main window ends the program; the windows are destroyed after the event loop.
void TformLeis::closeEvent(QCloseEvent* event) {
  // The event is accepted and the program ended; the window itself is destroyed later, after the
  // event loop.
  event->accept();
  vcl::Terminate();
}

void TformLeis::CreateReadingActions() {
  // Each action is added to the window with WindowShortcut, so its keys work from any control of
  // the window, not only from a menu.
  auto action = [this](const QString& text, QList<QKeySequence> keys, auto slot) {
    auto* created = new QAction(text, this);
    created->setShortcuts(keys);
    created->setShortcutContext(Qt::WindowShortcut);
    connect(created, &QAction::triggered, this, slot);
    addAction(created);
    return created;
  };
  readingActions.irPara = action(QStringLiteral("&Ir para o artigo…"), {QKeySequence(Qt::CTRL | Qt::Key_G)}, [this] {
    // The dialog is made once, on first use, and reused afterwards. OnGo returns GoToArticle's
    // message, which is empty on success.
    if (irPara == nullptr) {
      irPara = new TformIrPara(this);
      irPara->OnGo = [this](const QString& typed) { return GoToArticle(typed); };
    }
    irPara->Execute();
  });
  readingActions.voltar =
      action(QStringLiteral("&Voltar"), {QKeySequence(Qt::ALT | Qt::Key_Left)}, [this] { GoBack(); });
  readingActions.avancar =
      action(QStringLiteral("&Avançar"), {QKeySequence(Qt::ALT | Qt::Key_Right)}, [this] { GoForward(); });
  readingActions.aumentar =
      action(QStringLiteral("A&umentar o texto"),
             {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { ZoomIn(); });
  readingActions.reduzir =
      action(QStringLiteral("&Reduzir o texto"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)}, [this] { ZoomOut(); });
  readingActions.normal =
      action(QStringLiteral("Tamanho &normal do texto"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { ZoomReset(); });
  readingActions.copiar = action(QStringLiteral("Copiar com a &referência"),
                                 {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, [this] { CopyWithReference(); });
  readingActions.imprimir =
      action(QStringLiteral("Im&primir…"), {QKeySequence(Qt::CTRL | Qt::Key_P)}, [this] { PrintTopic(); });
  readingActions.pdf = action(QStringLiteral("&Salvar como PDF…"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
                              [this] { SaveTopicAsPdf(); });
  readingActions.todos = action(QStringLiteral("Procurar em todos os códigos…"),
                                {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)}, [this] { FindInAllCodes(); });
  // The triggered slot is empty; the toggled connection below does the work, so key and menu both
  // go through SetNotesHidden with a redraw.
  readingActions.notas =
      action(QStringLiteral("Ocultar notas de a&lteração"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L)}, [] {});
  readingActions.notas->setCheckable(true);
  connect(readingActions.notas, &QAction::toggled, this, [this](bool on) { SetNotesHidden(on, true); });
  readingActions.largura = action(QStringLiteral("Limitar a largura das lin&has"), {}, [] {});
  readingActions.largura->setCheckable(true);
  // The checkbox starts from the view's own state, so its first toggle changes something.
  readingActions.largura->setChecked(view_->LimitsLines());
  connect(readingActions.largura, &QAction::toggled, this, [this](bool on) { SetLinesLimited(on); });
  readingActions.atalhos = action(QStringLiteral("A&talhos"), {QKeySequence(Qt::Key_F1)}, [this] { ShowShortcuts(); });
#ifdef QV_HAS_NOTES
  readingActions.marcar =
      action(QStringLiteral("&Marcar artigo"), {QKeySequence(Qt::CTRL | Qt::Key_D)}, [this] { notes_->ToggleMark(); });
  readingActions.marcados =
      action(QStringLiteral("Artigos marca&dos"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
             [this] { notes_->ShowMarkedArticles(); });
  readingActions.anotar = action(QStringLiteral("A&notar artigo…"), {QKeySequence(Qt::CTRL | Qt::Key_M)},
                                 [this] { notes_->AnnotateArticle(); });
  readingActions.grifar =
      action(QStringLiteral("&Grifar"), {QKeySequence(Qt::CTRL | Qt::Key_H)}, [this] { notes_->ToggleHighlight(); });
  readingActions.removerGrifo = action(QStringLiteral("Remo&ver grifo"), {}, [this] {
    // The id comes from ShowTextMenu, which stores the highlight under the cursor; an invalid
    // value means there is none and nothing is removed.
    if (const auto id = readingActions.removerGrifo->data(); id.isValid()) notes_->RemoveHighlight(id.toLongLong());
  });
  readingActions.exportar = action(QStringLiteral("&Exportar anotações…"), {}, [this] { notes_->ExportNotes(); });
  readingActions.importar = action(QStringLiteral("I&mportar anotações…"), {}, [this] { notes_->ImportNotes(); });
#endif
  // Adds the update actions; ShowTextMenu shows `atualizar` and `adicionar` from them.
  update_->CreateActions(readingActions);

  Texto->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(Texto, &QWidget::customContextMenuRequested, this, &TformLeis::ShowTextMenu);
  // These filters feed eventFilter: Ctrl+wheel zoom, and the mouse's back and forward buttons on
  // the view and comboCodigos.
  Texto->viewport()->installEventFilter(this);
  comboCodigos->installEventFilter(this);

  // The defaults use the platform dialogs; both are public seams, so other code can replace them.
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
  // The view's standard menu is built for the click point mapped into its viewport; the unique_ptr
  // deletes it after exec returns.
  std::unique_ptr<QMenu> menu(Texto->createStandardContextMenu(Texto->viewport()->mapFrom(Texto, at)));
  menu->addSeparator();
  menu->addAction(readingActions.copiar);
  menu->addAction(readingActions.irPara);
  menu->addSeparator();
  // Back and forward are greyed in the menu according to the history, and re-enabled after it
  // closes.
  readingActions.voltar->setEnabled(session_.History().CanGoBack());
  readingActions.avancar->setEnabled(session_.History().CanGoForward());
  menu->addAction(readingActions.voltar);
  menu->addAction(readingActions.avancar);
  menu->addSeparator();
  menu->addAction(readingActions.aumentar);
  menu->addAction(readingActions.reduzir);
  menu->addAction(readingActions.normal);
  menu->addAction(readingActions.notas);
  menu->addAction(readingActions.largura);
  menu->addSeparator();
  menu->addAction(readingActions.imprimir);
  menu->addAction(readingActions.pdf);
  menu->addSeparator();
#ifdef QV_HAS_NOTES
  // "Remover grifo" is offered on a highlight, for that one.
  const std::optional<std::int64_t> highlight =
      notes_->HighlightAt(Texto->cursorForPosition(Texto->viewport()->mapFrom(Texto, at)).position());
  // The id stored here is what the Remover grifo action reads when triggered.
  readingActions.removerGrifo->setData(highlight ? QVariant(static_cast<qlonglong>(*highlight)) : QVariant());
  readingActions.removerGrifo->setVisible(highlight.has_value());
#endif
  for (QAction* notesAction :
       {readingActions.grifar, readingActions.removerGrifo, readingActions.marcar, readingActions.marcados,
        readingActions.anotar, readingActions.exportar, readingActions.importar}) {
    // Null actions are skipped, so a build without notes shows none of these entries.
    if (notesAction != nullptr) menu->addAction(notesAction);
  }
  // The separator is added only when the notes actions exist, so no empty group is left in the
  // menu.
  if (readingActions.marcar != nullptr) menu->addSeparator();
  menu->addAction(readingActions.atualizar);
  menu->addAction(readingActions.adicionar);
  menu->addSeparator();
  menu->addAction(readingActions.atalhos);
  menu->exec(Texto->mapToGlobal(at));
  // Their keys work whether or not there is a step that way.
  readingActions.voltar->setEnabled(true);
  readingActions.avancar->setEnabled(true);
}

}  // namespace qv::reader
