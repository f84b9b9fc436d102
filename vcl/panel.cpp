/*
 * Implements docking and anchoring for controls placed without layouts. A control's alignment is
 * stored as a widget property. AlignChildren places a parent's Top and Bottom children against its
 * contents edges in child order, gives the remaining area to the Client child, and then repeats
 * inside each placed child. Panel adds painted bevels and a border whose widths become its
 * contents margins, and RightAnchor keeps a control at a fixed gap from its parent's right edge.
 */
#include "panel.h"

#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace qv::vcl {

namespace {

// Draws `width` nested one-pixel frames, shrinking `rect` by one pixel on each side per pass, and
// the caller goes on from the shrunk rectangle: a width of 2 on 0..99 leaves 2..97.
void DrawBevel(QPainter& painter, QRect& rect, Bevel bevel, int width, const QPalette& palette) {
  if (bevel == Bevel::None) return;
  const QColor light = palette.color(QPalette::Light);
  const QColor dark = palette.color(QPalette::Dark);
  const QColor topLeft = bevel == Bevel::Raised ? light : dark;
  const QColor bottomRight = bevel == Bevel::Raised ? dark : light;
  for (int i = 0; i < width; ++i) {
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
    rect.adjust(1, 1, -1, -1);
  }
}

// Watches the parent's size for AnchorTopRight (moving the control) and AnchorLeftAndRight
// (stretching it).
class RightAnchor : public QObject {
 public:
  RightAnchor(QWidget* control, bool stretch) : QObject(control), control_(control), stretch_(stretch) {
    QWidget* parent = control->parentWidget();
    // The gap is fixed here: a parent 400 wide with the control's right() at 349 gives 50, so
    // after the parent grows to 500 the control again ends 50 pixels from its right edge.
    gap_ = parent->width() - control->geometry().right() - 1;
    parent->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched == control_->parentWidget()) {
      const int right = control_->parentWidget()->width() - gap_;
      if (stretch_) {
        control_->resize(std::max(0, right - control_->x()), control_->height());
      } else {
        control_->move(right - control_->width(), control_->y());
      }
    }
    return false;
  }

 private:
  QWidget* control_;
  bool stretch_;
  int gap_;
};

}  // namespace

Panel::Panel(QWidget* parent) : QWidget(parent) { UpdateMargins(); }

constexpr char kAlignProperty[] = "qvAlign";
constexpr char kAligningProperty[] = "qvAligning";

void SetAlign(QWidget* control, Align align) {
  control->setProperty(kAlignProperty, static_cast<int>(align));
  if (control->parentWidget() != nullptr) AlignChildren(control->parentWidget());
}

Align GetAlign(const QWidget* control) {
  const QVariant value = control->property(kAlignProperty);
  return value.isValid() ? static_cast<Align>(value.toInt()) : Align::None;
}

void Panel::SetBevels(Bevel outer, Bevel inner, int bevelWidth) {
  outer_ = outer;
  inner_ = inner;
  bevelWidth_ = bevelWidth;
  UpdateMargins();
}

void Panel::SetBorderWidth(int width) {
  borderWidth_ = width;
  UpdateMargins();
}

void Panel::SetColor(const QColor& color) {
  QPalette p = palette();
  p.setColor(QPalette::Window, color);
  setPalette(p);
  setAutoFillBackground(true);
}

void Panel::UpdateMargins() {
  // With a raised outer bevel, no inner bevel, bevel width 1 and border width 2, the margin is 3,
  // so aligned children start inside the painted edges.
  const int edge = (outer_ != Bevel::None ? bevelWidth_ : 0) + (inner_ != Bevel::None ? bevelWidth_ : 0) + borderWidth_;
  setContentsMargins(edge, edge, edge, edge);
  AlignChildren(this);
  update();
}

void Panel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect rect = this->rect();
  DrawBevel(painter, rect, outer_, bevelWidth_, palette());
  rect.adjust(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
  DrawBevel(painter, rect, inner_, bevelWidth_, palette());
}

void Panel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignChildren(this);
  // A docked panel that changes its own height moves its docked siblings.
  if (GetAlign(this) != Align::None && parentWidget() != nullptr) AlignChildren(parentWidget());
}

void AlignChildren(QWidget* parent) {
  // Setting one child's geometry re-enters through its resize event.
  if (parent->property(kAligningProperty).toBool()) return;
  parent->setProperty(kAligningProperty, true);
  QRect area = parent->contentsRect();
  QWidget* client = nullptr;
  std::vector<QWidget*> docked;
  // Children are visited in creation order, so earlier Top children sit above later ones; with
  // several Client children, only the last gets the remaining area.
  for (QObject* object : parent->children()) {
    auto* control = qobject_cast<QWidget*>(object);
    if (control == nullptr || control->isWindow()) continue;
    switch (GetAlign(control)) {
      case Align::Top:
        control->setGeometry(area.left(), area.top(), area.width(), control->height());
        area.setTop(area.top() + control->height());
        docked.push_back(control);
        break;
      case Align::Bottom:
        // bottom() is inclusive, hence the +1 when placing the control's top.
        control->setGeometry(area.left(), area.bottom() + 1 - control->height(), area.width(), control->height());
        area.setBottom(area.bottom() - control->height());
        docked.push_back(control);
        break;
      case Align::Client:
        client = control;
        break;
      case Align::None:
        break;
    }
  }
  if (client != nullptr) {
    // The height is clamped at 0 when the docked children take more than the whole area.
    client->setGeometry(area.left(), area.top(), area.width(), std::max(0, area.height()));
    docked.push_back(client);
  }
  // Cleared before the nested passes, since each child carries its own flag, and so that a later
  // resize of this parent can align it again.
  parent->setProperty(kAligningProperty, false);
  for (QWidget* control : docked) AlignChildren(control);
}

void AnchorTopRight(QWidget* control) {
  // The anchor is a child of the control and is deleted with it; a control with no parent is left
  // unanchored.
  if (control->parentWidget() != nullptr) new RightAnchor(control, false);
}

void AnchorLeftAndRight(QWidget* control) {
  if (control->parentWidget() != nullptr) new RightAnchor(control, true);
}

}  // namespace qv::vcl
