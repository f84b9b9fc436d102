/*
 * A window-modal dialog that asks for an article's label and passes it to OnGo when Ir or Enter is
 * used. Execute empties the field and hides the message before opening. GoClicked closes the
 * dialog only when the answer is empty; otherwise it shows the answer and selects the typed text
 * so it can be retyped.
 */
#include "ir_para.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::reader {

TformIrPara::TformIrPara(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Ir para o artigo"));
  auto* layout = new QVBoxLayout(this);
  auto* prompt = new QLabel(QStringLiteral("&Artigo (por exemplo 121, 121-A, 1.368-C, 5º):"), this);
  field_ = new QLineEdit(this);
  field_->setMaxLength(60);
  prompt->setBuddy(field_);
  message_ = new QLabel(this);
  message_->setWordWrap(true);
  message_->hide();
  auto* buttons = new QDialogButtonBox(this);
  goButton_ = buttons->addButton(QStringLiteral("&Ir"), QDialogButtonBox::AcceptRole);
  goButton_->setDefault(true);
  buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  layout->addWidget(prompt);
  layout->addWidget(field_);
  layout->addWidget(message_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &TformIrPara::GoClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TformIrPara::Execute() {
  field_->clear();
  message_->clear();
  message_->hide();
  open();
  field_->setFocus();
}

void TformIrPara::GoClicked() {
  // Without an OnGo handler the answer is empty, so Ir simply closes the dialog.
  const QString problem = OnGo ? OnGo(field_->text()) : QString();
  if (problem.isEmpty()) {
    accept();
    return;
  }
  message_->setText(problem);
  message_->show();
  field_->selectAll();
  field_->setFocus();
}

}  // namespace qv::reader
