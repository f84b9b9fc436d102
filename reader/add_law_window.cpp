/*
 * Builds the non-modal "Adicionar lei" dialog and switches it between two states. In Asking, the
 * fields are editable and the status line and bar are hidden. In Working, the fields are read-only
 * and the status and bar show progress. The caller moves it between these through Asking, Working
 * and Failed, and hears of the person's choices through OnAdd and OnCancel. Every handler reads
 * working_, so during work "Adicionar" does nothing and Cancel asks the caller to stop instead of
 * closing the window.
 */
#include "add_law_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace qv::reader {

TformAdicionarLei::TformAdicionarLei(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Adicionar lei"));
  setModal(false);
  auto* layout = new QFormLayout(this);
  editEndereco = new QLineEdit(this);
  editEndereco->setPlaceholderText(QStringLiteral("https://www.planalto.gov.br/ccivil_03/leis/l9099.htm"));
  editEndereco->setMinimumWidth(380);
  editNome = new QLineEdit(this);
  editNome->setPlaceholderText(QStringLiteral("o título da lei"));
  editBase = new QLineEdit(this);
  editBase->setPlaceholderText(QStringLiteral("o nome do arquivo da página, como l9099"));
  layout->addRow(QStringLiteral("&Endereço da página:"), editEndereco);
  layout->addRow(QStringLiteral("&Nome (opcional):"), editNome);
  layout->addRow(QStringLiteral("Nome-&base dos arquivos (opcional):"), editBase);
  labelEstado = new QLabel(this);
  labelEstado->setWordWrap(true);
  labelEstado->setTextInteractionFlags(Qt::TextSelectableByMouse);
  progresso = new QProgressBar(this);
  progresso->setTextVisible(false);
  layout->addRow(labelEstado);
  layout->addRow(progresso);
  auto* buttons = new QDialogButtonBox(this);
  buttonOK = buttons->addButton(QStringLiteral("&Adicionar"), QDialogButtonBox::AcceptRole);
  buttonCancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
  buttonOK->setDefault(true);
  layout->addRow(buttons);
  // The window stays while the law is added: "Adicionar" starts the work instead of closing it.
  connect(buttonOK, &QPushButton::clicked, this, [this] {
    // OnAdd may be unset, in which case a press does nothing; the two checks turn away a press
    // that arrives while working or while the address is blank.
    if (!working_ && buttonOK->isEnabled() && OnAdd) OnAdd();
  });
  connect(buttonCancelar, &QPushButton::clicked, this, &TformAdicionarLei::reject);
  // The button follows the address as it is typed: whitespace alone keeps it disabled, and during
  // work it stays disabled whatever the text.
  connect(editEndereco, &QLineEdit::textChanged, this,
          [this](const QString& text) { buttonOK->setEnabled(!working_ && !text.trimmed().isEmpty()); });
  Asking();
}

void TformAdicionarLei::SetFieldsEnabled(bool on) {
  // Read-only rather than disabled, so the fields keep their text readable and can still take
  // focus, which Failed relies on.
  for (QLineEdit* edit : {editEndereco, editNome, editBase}) edit->setReadOnly(!on);
  buttonOK->setEnabled(on && !editEndereco->text().trimmed().isEmpty());
}

void TformAdicionarLei::Asking() {
  working_ = false;
  SetFieldsEnabled(true);
  labelEstado->clear();
  labelEstado->hide();
  progresso->hide();
  buttonCancelar->setEnabled(true);
}

void TformAdicionarLei::Working(const QString& what, int done, int total) {
  working_ = true;
  SetFieldsEnabled(false);
  labelEstado->setText(what);
  labelEstado->show();
  // With total 0 the range is 0..0, which QProgressBar draws as a busy indicator instead of a
  // fraction.
  progresso->setRange(0, total);
  progresso->setValue(done);
  progresso->show();
  buttonCancelar->setEnabled(true);
}

void TformAdicionarLei::Failed(const QString& why, bool baseRefused) {
  // Asking clears working_, reopens the fields and hides the label, so the reason is put back into
  // the label afterwards.
  Asking();
  labelEstado->setText(why);
  labelEstado->show();
  QLineEdit* field = baseRefused ? editBase : editEndereco;
  field->setFocus();
  field->selectAll();
}

// Esc reaches here as well as Cancel. While working, the window does not close; Cancel is disabled
// so the stop is requested only once.
void TformAdicionarLei::reject() {
  if (!working_) {
    QDialog::reject();
    return;
  }
  // The work ends at its next step; the window goes once it has.
  labelEstado->setText(QStringLiteral("Cancelando…"));
  buttonCancelar->setEnabled(false);
  if (OnCancel) OnCancel();
}

}  // namespace qv::reader
