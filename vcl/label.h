#pragma once

#include <QLabel>

namespace qv::vcl {

// A label that, when AutoSize is on, takes the size of its text each time the text is set;
// with AutoSize off it keeps the size it was given.
class Label : public QLabel {
  Q_OBJECT

 public:
  explicit Label(const QString& text, QWidget* parent = nullptr);

  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);

  // Hides QLabel::setText so that every caption change from the program resizes the label.
  void setText(const QString& text);

 private:
  bool autoSize_ = false;
};

}  // namespace qv::vcl
