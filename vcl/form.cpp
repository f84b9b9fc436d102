/*
 * Implements Form's client-size setting, which fixes or resizes the window, and the outer-size
 * change gated by OnCanResize. It also runs the activation handler, and every size change realigns
 * the docked children.
 */
#include "form.h"

#include <QEvent>
#include <QResizeEvent>

#include "panel.h"

namespace qv::vcl {

Form::Form(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

void Form::SetClientSize(int width, int height) {
  if (sizable_) {
    resize(width, height);
  } else {
    setFixedSize(width, height);
  }
  AlignChildren(this);
}

void Form::SetSizable(QSize minimumClient) {
  sizable_ = true;
  setMinimumSize(minimumClient);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
}

bool Form::SetOuterSize(int width, int height) {
  bool resize = true;
  // The handler may also change width and height, which are then used as it left them.
  if (OnCanResize) OnCanResize(this, width, height, resize);
  if (!resize) return false;
  const QSize extra = FrameExtra();
  const QPoint corner = pos();
  SetClientSize(width - extra.width(), height - extra.height());
  move(corner);
  return true;
}

bool Form::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate && OnActivate) {
    // Copied so the call survives the handler clearing OnActivate.
    auto handler = OnActivate;  // the handler may detach itself
    handler(this);
  }
  return QWidget::event(event);
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignChildren(this);
}

}  // namespace qv::vcl
