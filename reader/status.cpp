/*
 * Builds the fixed-size progress window for a word search: a bar from 0 to 100 without text under
 * a caption. The window is centred on the screen each time it is shown.
 */
#include "status.h"

#include <QProgressBar>

#include "application.h"
#include "design.h"
#include "label.h"

namespace qv::reader {

TformStatus* formStatus = nullptr;

// Only a title bar is asked for, with no close button, and the window is kept above others.
TformStatus::TformStatus(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Quorvela"));
  setFont(DesignFont());
  setFixedSize(313, 49);

  Status = new QProgressBar(this);
  Status->setGeometry(8, 24, 297, 16);
  Status->setRange(0, 100);
  Status->setValue(0);
  Status->setTextVisible(false);

  Label1 = new vcl::Label(QStringLiteral("Procurando palavra. Aguarde..."), this);
  Label1->move(8, 8);
  Label1->SetAutoSize(true);
}

void TformStatus::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  vcl::CentreOnScreen(this);
  raise();  // in front of the main window even where no window manager stacks new windows
}

}  // namespace qv::reader
