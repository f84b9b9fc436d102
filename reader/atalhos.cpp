/*
 * Shows the given shortcuts in a read-only two-column table, one row per Shortcut in the order
 * given, with a single "Fechar" button that closes the dialog.
 */
#include "atalhos.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::reader {

TformAtalhos::TformAtalhos(QWidget* owner, const std::vector<Shortcut>& shortcuts) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Atalhos"));
  auto* layout = new QVBoxLayout(this);
  // The rows are sized from the vector in advance so setItem can fill them one by one.
  table_ = new QTableWidget(static_cast<int>(shortcuts.size()), 2, this);
  table_->setHorizontalHeaderLabels({QStringLiteral("Tecla"), QStringLiteral("Comando")});
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  int row = 0;
  for (const Shortcut& shortcut : shortcuts) {
    QStringList keys;
    // NativeText gives key names as the platform writes them. Each key, followed by `other` when
    // set, is joined with ", " into a single cell, such as "Ctrl+F, F3".
    for (const QKeySequence& key : shortcut.keys) keys.append(key.toString(QKeySequence::NativeText));
    if (!shortcut.other.isEmpty()) keys.append(shortcut.other);
    table_->setItem(row, 0, new QTableWidgetItem(keys.join(QStringLiteral(", "))));
    table_->setItem(row, 1, new QTableWidgetItem(shortcut.description));
    ++row;
  }
  table_->resizeColumnsToContents();
  // Columns are first sized to their text, and the description column then takes the rest of the
  // width.
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
  layout->addWidget(table_);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(460, 420);
}

}  // namespace qv::reader
