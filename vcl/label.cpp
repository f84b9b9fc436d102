/*
 * Implements Label, resizing it to its text when AutoSize is turned on and at each setText while
 * it stays on.
 */
#include "label.h"

namespace qv::vcl {

Label::Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void Label::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  if (autoSize_) adjustSize();
}

void Label::setText(const QString& text) {
  QLabel::setText(text);
  if (autoSize_) adjustSize();
}

}  // namespace qv::vcl
