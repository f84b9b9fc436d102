/*
 * Builds the fixed-size white credits window with absolute geometry: a logo at the top, centred
 * lines of text, and at the bottom labelCarrega and buttonOK sharing one band, with the button
 * hidden at first. Callers decide which of the two to show.
 */
#include "creditos.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "application.h"
#include "design.h"
#include "label.h"

namespace qv::reader {

// Null until a caller creates the window.
TformCreditos* formCreditos = nullptr;

namespace {

// Each line spans the window's full 243-pixel width, so AlignHCenter centres its text on the
// window.
vcl::Label* CentredLine(QWidget* parent, const QString& text, int top, bool bold) {
  auto* label = new vcl::Label(text, parent);
  label->setGeometry(0, top, 243, 13);
  label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  QFont font = label->font();
  font.setBold(bold);
  label->setFont(font);
  return label;
}

}  // namespace

TformCreditos::TformCreditos(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral("Quorvela"));
  setFont(DesignFont());
  setFixedSize(243, 133);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  setAutoFillBackground(true);

  Label1 = CentredLine(this, QStringLiteral("Programação:"), 55, true);
  Label2 = CentredLine(this, QStringLiteral("Equipe Quorvela"), 73, false);
  Label3 = CentredLine(this, QStringLiteral("Desenvolvedores do Quorvela"), 87, false);
  // labelCarrega at 109 and buttonOK at 107 overlap, which is why the button starts hidden.
  labelCarrega = CentredLine(this, QStringLiteral("Aguarde. Carregando dados..."), 109, true);

  buttonOK = new QPushButton(QStringLiteral("OK"), this);
  buttonOK->setGeometry(85, 107, 75, 23);
  buttonOK->setDefault(true);
  buttonOK->hide();
  connect(buttonOK, &QPushButton::clicked, this, &QDialog::accept);

  imageLogo = new QLabel(this);
  const QPixmap logo = LoadAsset(QStringLiteral("logo-creditos.png"));
  imageLogo->setPixmap(logo);
  // deviceIndependentSize gives the logo's logical size, so on a high-DPI screen the label is not
  // sized by device pixels.
  const QSize size = logo.deviceIndependentSize().toSize();
  imageLogo->setGeometry(13, 7, size.width(), size.height());
}

void TformCreditos::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centred at each show, after Qt has placed the window.
  vcl::CentreOnScreen(this);
  raise();  // in front of the main window even where no window manager stacks new windows
}

}  // namespace qv::reader
