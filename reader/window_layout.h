#pragma once

#include <QObject>
#include <array>

#include "reading_session.h"

namespace qv::vcl {
class ComboBox;
}  // namespace qv::vcl

namespace qv::reader {

class TformLeis;

// How the main window grows past its design, which is also its least size: the text view takes
// all the growth, the topic lists widen with the window, the right logo and the buttons keep
// their distance to the right edge, the title line gets the room up to that logo, and the list
// of codes widens as far as its longest name needs and the growth allows.
class WindowLayout : public QObject {
 public:
  // Call once the window's design and topic lists are made, before it is first shown.
  WindowLayout(TformLeis& window, const std::array<vcl::ComboBox*, ReadingSession::kTopicLevels>& lists);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FitCodeList();

  TformLeis& window_;
  int codeListWidth_;  // the design's
  int logoGap_;        // from the right logo to the right edge
};

}  // namespace qv::reader
