/*
 * Builds the program's main window: a top panel with logos, a title and topic lists, a bottom
 * panel with the code list and buttons, and the text view docked between them. The constructor
 * runs CreateDesign before FormCreate, which needs the panels and controls already built;
 * FormCreate fills the code list from the catalogue loader and ends the program when that list
 * stays empty. The first activation hides the credits window, calls comboCodigosChange and then
 * drops its own handler. Show, Move, WindowActivate and the native window's Expose events all lead
 * to FitOpeningSize. Destruction deletes the credits window and the temporary file.
 */
#include "windows/main.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWindow>
#include <algorithm>
#include <initializer_list>

#include "platform/ansi.h"
#include "platform/files.h"
#include "vcl/application.h"
#include "vcl/combo_box.h"
#include "vcl/label.h"
#include "vcl/message_box.h"
#include "vcl/panel.h"
#include "windows/creditos.h"
#include "windows/design.h"

namespace qv::windows {

TformLeis* formLeis = nullptr;

namespace {

// Gives the panel a raised outer and a lowered inner bevel, with the parent's width and the given
// height. A Client panel fills what remains whatever height it is given.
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

// Turns Windows-1252 text into a QString by way of UTF-8.
QString FromAnsi(const std::string& text) { return QString::fromStdString(platform::Utf8From1252(text)); }

}  // namespace

// Always ends with '/', so that file names can be appended directly; an empty result becomes "/".
// For example, "/opt/qv" becomes "/opt/qv/".
std::string ProgramDir() {
  std::string dir = QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

TformLeis::TformLeis(std::string appDir, std::string tempDir, CatalogueLoader loadCatalogue)
    : vcl::Form(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      tempDir(std::move(tempDir)),
      loadCatalogue(std::move(loadCatalogue)),
      programDir(std::move(appDir)) {
  // The handlers are set before FormCreate, and they are only reached once events arrive.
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
  // Only the three buttons follow the right edge when the window widens; the code list keeps its
  // place at the left.
  for (QWidget* button : {buttonProcurar, buttonCreditos, buttonSair}) vcl::AnchorTopRight(button);
  connect(buttonProcurar, &QPushButton::clicked, this, [this] { buttonProcurarClick(buttonProcurar); });
  connect(buttonCreditos, &QPushButton::clicked, this, [this] { buttonCreditosClick(buttonCreditos); });
  connect(buttonSair, &QPushButton::clicked, this, [this] { buttonSairClick(buttonSair); });
}

// The view and the hidden loading control; both become the rich-text control later, with
// the same places and settings.
void TformLeis::CreateTextControls() {
  Texto = new QTextEdit(panelBaseTexto);
  Texto->setFrameShape(QFrame::NoFrame);
  Texto->setReadOnly(true);
  Texto->setLineWrapMode(QTextEdit::WidgetWidth);
  Texto->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Texto->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Texto->setPlainText(QStringLiteral("Texto"));
  vcl::SetAlign(Texto, vcl::Align::Client);

  // The loading control sits hidden on the top panel and is never part of the docked layout.
  LoadTxt = new QTextEdit(panelCombo);
  LoadTxt->setFrameShape(QFrame::NoFrame);
  LoadTxt->setReadOnly(true);
  LoadTxt->setLineWrapMode(QTextEdit::NoWrap);
  LoadTxt->setPlainText(QStringLiteral("LoadTxt"));
  LoadTxt->setGeometry(176, 2, 97, 46);
  LoadTxt->hide();
}

void TformLeis::FormCreate(QObject*) {
  searchMode = false;

  // The topic lists, hidden until a code is opened.
  for (int n = 1; n <= kTopicLevels; ++n) {
    auto* combo = new vcl::ComboBox(panelCombo);
    // Each list is one row lower than the last: level 1 has its top at 25 and level 2 at 47. Its
    // tag holds the level.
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
  // Each call puts `next` right after the previous widget in the Tab order, so the calls must come
  // in the order the focus should take.
  auto chain = [&previous](QWidget* next) {
    QWidget::setTabOrder(previous, next);
    previous = next;
  };
  chain(LoadTxt);
  for (vcl::ComboBox* combo : topicCombos) chain(combo);
  // The explicit element type is needed because the list mixes a combo box with push buttons, and
  // a plain braced list could not deduce one type.
  for (QWidget* next : std::initializer_list<QWidget*>{comboCodigos, buttonProcurar, buttonSair, buttonCreditos}) {
    chain(next);
  }

  currentCode = 0;
  levelCount = 0;
  appDir = programDir;

  comboCodigos->clear();
  int count = 0;
  // `count` advances only for stored entries, so codeFiles[i] always matches item i of the list;
  // entries past kMaxCodes are dropped. Base names are cut to 50 characters, and display names are
  // converted from Windows-1252.
  for (const datasets::CodeEntry& entry : loadCatalogue(appDir)) {
    if (count >= datasets::kMaxCodes) break;
    codeFiles[count] = entry.baseName.substr(0, 50);
    ++count;
    comboCodigos->addItem(FromAnsi(entry.displayName));
  }

  // With no codes the program shows an error and then terminates.
  if (comboCodigos->count() == 0) {
    vcl::ErrorBox(this, QStringLiteral("Arquivos de dados não localizados. Reinstale o programa."));
    vcl::Terminate();
  } else {
    comboCodigos->setCurrentIndex(0);  // opened by the first activation, not here
  }
}

void TformLeis::FormCanResize(QObject*, int& newWidth, int& newHeight, bool& resize) {
  // The resize is refused when either side would fall under its floor; otherwise `resize` is left
  // as it came in.
  if (newWidth < kFloorWidth || newHeight < kFloorHeight) resize = false;
}

void TformLeis::comboCodigosChange(QObject*) {}

void TformLeis::FormDestroy(QObject*) {
  delete formCreditos;
  formCreditos = nullptr;
  // With no temporary directory the path is empty and nothing is deleted.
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
  // OnActivate is cleared afterwards, so this runs only on the first activation.
  if (comboCodigos->count() > 0) comboCodigosChange(comboCodigos);
  OnActivate = nullptr;
}

void TformLeis::buttonSairClick(QObject*) { close(); }

void TformLeis::buttonProcurarClick(QObject*) {}

void TformLeis::FindDialogFind(QObject*) {}

void TformLeis::buttonCreditosClick(QObject*) {
  // Shows the credits window modally; nothing happens when it does not exist.
  if (formCreditos != nullptr) formCreditos->exec();
}

void TformLeis::TopicComboChange(QObject*) {}

bool TformLeis::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
      vcl::CentreOnScreen(this);
      // The filter on the native window catches its Expose events, which the widget itself does
      // not get.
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

bool TformLeis::eventFilter(QObject* watched, QEvent* event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    // It is queued so that the size is fitted after the expose event has been handled.
    QMetaObject::invokeMethod(this, &TformLeis::FitOpeningSize, Qt::QueuedConnection);
  }
  return vcl::Form::eventFilter(watched, event);
}

void TformLeis::FitOpeningSize() {
  const QSize outer = OuterSize();
  // Only a side below its floor grows: a window already wider than the floor keeps its width and
  // gets only the floor height. The window is recentred only when SetOuterSize reports that the
  // size changed.
  if (outer.width() >= kFloorWidth && outer.height() >= kFloorHeight) return;
  if (SetOuterSize(std::max(outer.width(), kFloorWidth), std::max(outer.height(), kFloorHeight))) {
    vcl::CentreOnScreen(this);
  }
}

// Closing the main window ends the program; the windows are destroyed after the event loop.
void TformLeis::closeEvent(QCloseEvent* event) {
  // The close is always accepted, and vcl::Terminate then ends the program.
  event->accept();
  vcl::Terminate();
}

std::string TformLeis::TempFilePath(const char* name) const {
  // The name is appended with no separator in between; without a temporary directory the result is
  // empty, and callers test for that.
  if (tempDir.empty()) return {};
  return tempDir + name;
}

}  // namespace qv::windows
