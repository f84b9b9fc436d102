/*
 * Builds the modeless find dialog in a fixed-size grid and routes its buttons to OnFind and
 * OnCancel; AddOption appends further rows below. Execute shows or raises the dialog. CloseDialog
 * closes it without OnCancel, while Esc, the cancel button and the close box go through reject and
 * run OnCancel.
 */
#include "find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ansi.h"

namespace qv::vcl {

TFindDialog::TFindDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Localizar"));
  setModal(false);
  setSizeGripEnabled(false);

  auto* label = new QLabel(QStringLiteral("Localizar:"), this);
  field_ = new QLineEdit(this);
  field_->setMaxLength(kMaxLength);
  field_->setMinimumWidth(180);
  label->setBuddy(field_);

  findButton_ = new QPushButton(QStringLiteral("&Localizar próxima"), this);
  // Enter in the field activates this default button; it stays disabled until the field has text.
  findButton_->setDefault(true);
  findButton_->setEnabled(false);
  cancelButton_ = new QPushButton(QStringLiteral("Cancelar"), this);
  // Keeps the cancel button from becoming the default when it takes focus, so Enter stays with the
  // find button.
  cancelButton_->setAutoDefault(false);
  allCodes_ = new QCheckBox(QStringLiteral("Procurar em &todos os códigos"), this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(label, 0, 0);
  layout->addWidget(field_, 0, 1);
  layout->addWidget(findButton_, 0, 2);
  layout->addWidget(allCodes_, 1, 0, 1, 2);
  layout->addWidget(cancelButton_, 1, 2);
  layout->setRowStretch(2, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // As in the system's dialog, there is nothing to find while the field is empty.
  connect(field_, &QLineEdit::textChanged, this,
          [this](const QString& text) { findButton_->setEnabled(!text.isEmpty()); });
  connect(findButton_, &QPushButton::clicked, this, &TFindDialog::FindClicked);
  connect(cancelButton_, &QPushButton::clicked, this, &TFindDialog::reject);
}

bool TFindDialog::Execute() {
  // An open dialog is only brought forward; its text is not reselected.
  if (isVisible()) {
    raise();
    activateWindow();
    return true;
  }
  field_->selectAll();
  field_->setFocus();
  show();
  raise();
  activateWindow();
  return isVisible();
}

bool TFindDialog::AllCodes() const { return allCodes_->isChecked(); }
void TFindDialog::SetAllCodes(bool on) { allCodes_->setChecked(on); }

QCheckBox* TFindDialog::AddOption(const QString& caption) {
  auto* box = new QCheckBox(caption, this);
  // Rows 0 and 1 hold the built-in widgets, so the first option goes to row 2 and each call takes
  // the next row.
  static_cast<QGridLayout*>(layout())->addWidget(box, nextRow_++, 0, 1, 2);
  return box;
}

void TFindDialog::CloseDialog() {
  // Accepting rather than rejecting keeps OnCancel from running.
  if (isVisible()) QDialog::done(QDialog::Accepted);
}

QString TFindDialog::FindText() const { return field_->text(); }

void TFindDialog::SetFindText(const QString& text) { field_->setText(text.left(kMaxLength)); }

std::string TFindDialog::FindText1252() const { return platform::Utf16To1252(field_->text().toStdU16String(), '?'); }

// Esc, the cancel button and the close box all end here.
void TFindDialog::reject() {
  // OnCancel runs only when the dialog was open, so rejecting a hidden dialog calls nothing.
  const bool wasVisible = isVisible();
  QDialog::reject();
  if (wasVisible && OnCancel) OnCancel(this);
}

void TFindDialog::FindClicked() {
  if (field_->text().isEmpty()) return;
  if (OnFind) OnFind(this);
}

}  // namespace qv::vcl
