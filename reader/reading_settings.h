#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QSettings;

namespace qv::reader {

// What the reader keeps of a person's reading between runs, in Qt's settings (the platform's
// usual place, never the data folder).
struct ReadingPlace {
  QString code;  // base name of the code shown
  QString key;   // the topic shown
  int zoom = 100;
  bool hideNotes = false;          // amendment notes left out of the text
  std::optional<QPoint> position;  // top-left corner of the window's frame
  std::optional<QSize> size;       // the window's inner size (when maximised, the one it goes back to)
  bool maximized = false;
};

// Whatever the settings hold, what comes back is usable: a zoom out of range is brought within
// it, and a position or size that is not a pair of numbers is absent. An unreadable file reads
// as empty.
ReadingPlace LoadReadingPlace(const QSettings& settings);
void SaveReadingPlace(QSettings& settings, const ReadingPlace& place);

// The next zoom, one step larger (`direction` > 0) or smaller, within 50 to 300 percent.
int ZoomStep(int percent, int direction);
int ClampZoom(int percent);

// True when a window whose frame has this top-left corner and outer size shows enough of its
// title bar on one of the screens to be moved by it.
bool ReachableOnScreens(const QRect& frame, const QList<QRect>& screens);

}  // namespace qv::reader
