#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <vector>

namespace qv::test {

// What a message box showed when it opened.
struct SeenMessageBox {
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  bool staysOnTop = false;
  QPointer<QWidget> owner;
};

// Lets tests run through paths that stop at a message box: while it lives, every modal
// message box that opens is recorded and closed with its OK (or default) button.
// `onShown` runs while the box is open, before it is closed, to look at the other windows.
class MessageBoxCatcher : public QObject {
 public:
  explicit MessageBoxCatcher(std::function<void(QMessageBox*)> onShown = {});

  const std::vector<SeenMessageBox>& Seen() const { return seen_; }

 private:
  void Poll();

  std::function<void(QMessageBox*)> onShown_;
  std::vector<SeenMessageBox> seen_;
  QTimer timer_;
};

}  // namespace qv::test
