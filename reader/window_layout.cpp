/*
 * Keeps the main window's layout fitted as it grows. The constructor records the design width of
 * the code list and the logo's gap to the right edge, hands the design client size to SetSizable,
 * anchors the topic lists and starts filtering two panels' events. On each resize, eventFilter
 * moves the logo, cuts the title line again and refits the code list.
 */
#include "window_layout.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "combo_box.h"
#include "label.h"
#include "main_window.h"
#include "panel.h"

namespace qv::reader {

WindowLayout::WindowLayout(TformLeis& window, const std::array<vcl::ComboBox*, ReadingSession::kTopicLevels>& lists)
    : QObject(&window),
      window_(window),
      codeListWidth_(window.comboCodigos->width()),
      logoGap_(window.panelCombo->width() - window.ImageLogo2->geometry().right() - 1) {
  window_.SetSizable(QSize(TformLeis::kDesignClientWidth, TformLeis::kDesignClientHeight));
  for (vcl::ComboBox* list : lists) vcl::AnchorLeftAndRight(list);
  window_.panelCombo->installEventFilter(this);
  window_.panelButtons->installEventFilter(this);
}

bool WindowLayout::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    if (watched == window_.panelCombo) {
      QLabel* logo = window_.ImageLogo2;
      // With a gap of 50, a logo 32 wide and the panel now 800 wide, the logo moves to x 718.
      logo->move(window_.panelCombo->width() - logoGap_ - logo->width(), logo->y());
      // The title line is cut again for the room it has now, up to that logo.
      if (!window_.TitleLine().isEmpty()) window_.SetTitleLine(window_.TitleLine());
    }
    if (watched == window_.panelButtons) FitCodeList();
  }
  // Returning false lets each event, resizes included, still reach the panels.
  return false;
}

void WindowLayout::FitCodeList() {
  const int growth = std::max(0, window_.panelButtons->width() - TformLeis::kDesignClientWidth);
  const int wanted = window_.comboCodigos->sizeHint().width();
  // The width stays between the design width and that plus the growth: with a design width of 120
  // and growth of 40, a hint of 200 gives 160 and a hint of 90 gives 120.
  window_.comboCodigos->resize(std::clamp(wanted, codeListWidth_, codeListWidth_ + growth),
                               window_.comboCodigos->height());
}

}  // namespace qv::reader
