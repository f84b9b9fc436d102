#include "notes_panel.h"

#include <QEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "main_window.h"
#include "panel.h"
#include "rich_edit.h"

namespace qv::reader {

namespace {

// Between the text view and the panel, and between its heading and its list.
constexpr int kGap = 3;
constexpr int kSpacing = 2;

}  // namespace

NotesPanel::NotesPanel(TformLeis& window) : QWidget(window.panelBaseTexto), window_(window) {
  setObjectName(QStringLiteral("painelAnotacoes"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, kGap, 0, 0);
  layout->setSpacing(kSpacing);
  heading_ = new QLabel(QStringLiteral("Anotações"), this);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  list_ = new QTextEdit(this);
  list_->setReadOnly(true);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setTabChangesFocus(true);
  list_->setAccessibleName(QStringLiteral("Anotações do artigo"));
  layout->addWidget(heading_);
  layout->addWidget(list_);
  hide();
  resize(width(), 0);
  // Docked under the view, which takes what the panel leaves.
  vcl::SetAlign(this, vcl::Align::Bottom);
  window_.panelBaseTexto->installEventFilter(this);
}

void NotesPanel::SetEntries(const QStringList& entries) {
  if (entries != entries_) {
    entries_ = entries;
    list_->setPlainText(entries_.join(QStringLiteral("\n\n")));
  }
  Fit();
}

QString NotesPanel::Text() const { return list_->toPlainText(); }

bool NotesPanel::eventFilter(QObject* watched, QEvent* event) {
  // Seen before the panel under the view docks its children again, so that they take the new
  // height at once. The parent, not the window's member: events still come while the window is
  // being destroyed.
  if (watched == parentWidget() && event->type() == QEvent::Resize) Fit();
  return false;
}

void NotesPanel::Fit() {
  const int growth = window()->height() - TformLeis::kDesignClientHeight;
  int height = 0;
  if (!entries_.isEmpty() && growth >= kLeastHeight) {
    // The entries as the list lays them out in the width it has, less a scroll bar's.
    const int frame = 2 * list_->frameWidth();
    const int width = parentWidget()->contentsRect().width() - frame - list_->verticalScrollBar()->sizeHint().width();
    // Measured on a copy: the list's own document is laid out again only when the list is.
    const std::unique_ptr<QTextDocument> copy(list_->document()->clone());
    copy->setTextWidth(std::max(1, width));
    const int text = static_cast<int>(copy->size().height() + 0.5);
    const int wanted = kGap + heading_->sizeHint().height() + kSpacing + text + frame;
    height = std::min({std::max(wanted, kLeastHeight), kMostHeight, growth});
  }
  if (height == this->height() && isVisibleTo(parentWidget()) == (height > 0)) return;
  resize(width(), height);
  setVisible(height > 0);
  if (height > 0 && !ordered_) {
    // Read after the article: the panel follows the view in the keyboard order.
    QWidget::setTabOrder(window_.Texto, list_);
    ordered_ = true;
  }
  vcl::AlignChildren(parentWidget());
}

}  // namespace qv::reader
