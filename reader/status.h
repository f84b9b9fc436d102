#pragma once

#include <QWidget>

class QProgressBar;

namespace qv::vcl {
class Label;
}

namespace qv::reader {

// The progress window that stands in front of the disabled main window during a word search.
// It carries nothing that acts: no button, no system menu.
class TformStatus : public QWidget {
  Q_OBJECT

 public:
  explicit TformStatus(QWidget* parent = nullptr);

  QProgressBar* Status;
  vcl::Label* Label1;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TformStatus* formStatus;

}  // namespace qv::reader
