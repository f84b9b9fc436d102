#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QTextEdit;

namespace qv::reader {

class TformLeis;

// The article's notes under its text, in the height the window has grown past its design: at
// the designed size nothing moves (the title line's tooltip shows the notes there), and the text
// view gives up only what the panel takes of the growth.
class NotesPanel : public QWidget {
 public:
  // The least height worth a panel (a heading and two lines), and the most it takes.
  static constexpr int kLeastHeight = 72;
  static constexpr int kMostHeight = 200;

  explicit NotesPanel(TformLeis& window);

  // The entries to list, each a paragraph (a note with its date, a highlight without a place);
  // none hides the panel.
  void SetEntries(const QStringList& entries);
  QString Text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Shows or hides the panel and sets its height for the growth and the entries.
  void Fit();

  TformLeis& window_;
  QLabel* heading_;
  QTextEdit* list_;
  QStringList entries_;
  bool ordered_ = false;  // put after the text view in the keyboard order
};

}  // namespace qv::reader
