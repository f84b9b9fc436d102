#pragma once

#include <QDialog>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <vector>

class QTableWidget;

namespace qv::reader {

// One command of the main window and the keys (or mouse buttons, in words) that reach it.
struct Shortcut {
  QList<QKeySequence> keys;
  QString description;
  QString other;  // what else reaches it, such as a mouse button
};

// "Atalhos": every key of the main window, one row each, in the order given.
class TformAtalhos : public QDialog {
  Q_OBJECT

 public:
  TformAtalhos(QWidget* owner, const std::vector<Shortcut>& shortcuts);

  QTableWidget* Table() const { return table_; }

 private:
  QTableWidget* table_;
};

}  // namespace qv::reader
