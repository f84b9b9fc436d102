#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qv::vcl {

// The find dialog: modeless, owned by a window, offering only the text to find, the find
// button (also Enter in the field) and the cancel button. Closing it keeps the text, so the
// next opening shows the last word.
class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxLength = 255;

  explicit TFindDialog(QWidget* owner);

  // Shows the dialog with its text selected, or brings it to the front when already open.
  // True when it is on the screen.
  bool Execute();
  // Closes it on the program's behalf (OnCancel does not run); the text stays.
  void CloseDialog();

  QString FindText() const;
  void SetFindText(const QString& text);
  // The text in Windows-1252; a character the code page cannot hold reads "?".
  std::string FindText1252() const;

  // The find button was pressed (or Enter in the field). The dialog stays open.
  std::function<void(QObject* sender)> OnFind;
  // The user closed the dialog without searching: cancel button, Esc or close box.
  std::function<void(QObject* sender)> OnCancel;

  QLineEdit* Field() const { return field_; }
  QPushButton* FindButton() const { return findButton_; }
  QPushButton* CancelButton() const { return cancelButton_; }
  // "Procurar em todos os códigos": the search goes over every code instead of the open one.
  QCheckBox* AllCodesBox() const { return allCodes_; }
  bool AllCodes() const;
  void SetAllCodes(bool on);
  // A check box of the program's own, on a line of its own under the others; unchecked.
  QCheckBox* AddOption(const QString& caption);

  void reject() override;

 private:
  void FindClicked();

  QLineEdit* field_;
  QPushButton* findButton_;
  QPushButton* cancelButton_;
  QCheckBox* allCodes_;
  int nextRow_ = 2;
};

}  // namespace qv::vcl
