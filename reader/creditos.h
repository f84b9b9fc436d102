#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace qv::vcl {
class Label;
}

namespace qv::reader {

// The splash shown while the program starts, and afterwards the credits dialog. The two
// roles differ only in stacking and in which of labelCarrega and buttonOK is visible; the
// start-up sequence and the main window's first activation switch between them.
class TformCreditos : public QDialog {
  Q_OBJECT

 public:
  explicit TformCreditos(QWidget* parent = nullptr);

  vcl::Label* Label1;
  vcl::Label* Label2;
  vcl::Label* Label3;
  vcl::Label* labelCarrega;
  QPushButton* buttonOK;
  QLabel* imageLogo;

 protected:
  void showEvent(QShowEvent* event) override;
};

extern TformCreditos* formCreditos;

}  // namespace qv::reader
