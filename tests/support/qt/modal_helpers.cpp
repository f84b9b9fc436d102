/*
 * Every 5 ms, looks for an active modal QMessageBox that is visible, records what it shows, lets
 * onShown_ inspect it, and then closes it.
 */
#include "modal_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>

namespace qv::test {

MessageBoxCatcher::MessageBoxCatcher(std::function<void(QMessageBox*)> onShown) : onShown_(std::move(onShown)) {
  // Polling works because a modal box runs its own event loop, and that loop still delivers this
  // timer.
  timer_.setInterval(5);
  connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::Poll);
  timer_.start();
}

void MessageBoxCatcher::Poll() {
  auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (box == nullptr || !box->isVisible()) return;
  SeenMessageBox seen;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.icon = box->icon();
  seen.buttons = box->standardButtons();
  seen.modality = box->windowModality();
  seen.staysOnTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
  seen.owner = box->parentWidget();
  seen_.push_back(seen);
  if (onShown_) onShown_(box);
  // The box is closed by clicking OK, or else its default button, so any slot tied to that button
  // runs; a box with neither is ended with done(0).
  QAbstractButton* button = box->button(QMessageBox::Ok);
  if (button == nullptr) button = box->defaultButton();
  if (button != nullptr) {
    button->click();
  } else {
    box->done(0);
  }
}

}  // namespace qv::test
