#include "message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace qv::vcl {

namespace {

// A window of ours that stays on top (the splash at start-up) would otherwise hide the box.
bool AnyStayOnTopWindowVisible() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible() && (window->windowFlags() & Qt::WindowStaysOnTopHint)) return true;
  }
  return false;
}

}  // namespace

void ErrorBox(QWidget* owner, const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Quorvela"), text, QMessageBox::Ok, owner);
  box.setWindowModality(Qt::ApplicationModal);
  if (AnyStayOnTopWindowVisible()) box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();
}

}  // namespace qv::vcl
