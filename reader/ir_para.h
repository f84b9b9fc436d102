#pragma once

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv::reader {

// "Ir para o artigo": one field for the article's label. Enter asks OnGo to open it; the dialog
// closes when OnGo answers with no message and shows the message otherwise, so that the person
// can correct what was typed.
class TformIrPara : public QDialog {
  Q_OBJECT

 public:
  explicit TformIrPara(QWidget* owner);

  // Opens the dialog (window-modal) with the field emptied.
  void Execute();

  std::function<QString(const QString& typed)> OnGo;

  QLineEdit* Field() const { return field_; }
  QLabel* Message() const { return message_; }
  QPushButton* GoButton() const { return goButton_; }

 private:
  void GoClicked();

  QLineEdit* field_;
  QLabel* message_;
  QPushButton* goButton_;
};

}  // namespace qv::reader
