#pragma once

// The window of "Adicionar lei…": the page's address, and optionally the name shown and the
// base name of the law's files; while the law is fetched and built, what is being done, with a
// progress bar and Cancel. A failure is said in the window, which stays for another try.

#include <QDialog>
#include <QString>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace qv::reader {

class TformAdicionarLei : public QDialog {
  Q_OBJECT

 public:
  explicit TformAdicionarLei(QWidget* parent);

  QLineEdit* editEndereco;
  QLineEdit* editNome;
  QLineEdit* editBase;
  QLabel* labelEstado;
  QProgressBar* progresso;
  QPushButton* buttonOK;
  QPushButton* buttonCancelar;

  // "Adicionar" was pressed (or Enter) with an address; Cancel (or Esc) pressed while working.
  std::function<void()> OnAdd;
  std::function<void()> OnCancel;

  // Ready for an address (the fields kept as they were).
  void Asking();
  // Working: the fields wait, `what` is said; `total` 0 for a bar that only shows activity.
  void Working(const QString& what, int done = 0, int total = 0);
  // Ready again, saying why the law was not added; `baseRefused` puts the cursor in the
  // base-name field.
  void Failed(const QString& why, bool baseRefused);
  bool IsWorking() const { return working_; }

 protected:
  void reject() override;

 private:
  void SetFieldsEnabled(bool on);
  bool working_ = false;
};

}  // namespace qv::reader
