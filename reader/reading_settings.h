#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QSettings;

namespace qv::reader {

// Characters a line of the text holds at most, by default: what reads comfortably, and more
// than the designed window's view holds at the normal zoom, which the measure leaves as it is.
inline constexpr int kDefaultMeasure = 100;
inline constexpr int kMinMeasure = 40;
inline constexpr int kMaxMeasure = 250;

// What the reader keeps of a person's reading between runs, in Qt's settings (the platform's
// usual place, never the data folder).
struct ReadingPlace {
  QString code;  // base name of the code shown
  QString key;   // the topic shown
  int zoom = 100;
  bool hideNotes = false;          // amendment notes left out of the text
  // The reading measure: at most this many characters a line, the column centred in a wider
  // view (kMinMeasure to kMaxMeasure); `limitLines` false lets the lines run the view's width.
  int measure = kDefaultMeasure;
  bool limitLines = true;
  std::optional<QPoint> position;  // top-left corner of the window's frame
  std::optional<QSize> size;       // the window's inner size (when maximised, the one it goes back to)
  bool maximized = false;
};

// Whatever the settings hold, what comes back is usable: a zoom out of range is brought within
// it, as is a measure, and a position or size that is not a pair of numbers is absent. An unreadable file reads
// as empty.
ReadingPlace LoadReadingPlace(const QSettings& settings);
void SaveReadingPlace(QSettings& settings, const ReadingPlace& place);

// The next zoom, one step larger (`direction` > 0) or smaller, within 50 to 300 percent.
int ZoomStep(int percent, int direction);
int ClampZoom(int percent);
int ClampMeasure(int characters);

// True when a window whose frame has this top-left corner and outer size shows enough of its
// title bar on one of the screens to be moved by it.
bool ReachableOnScreens(const QRect& frame, const QList<QRect>& screens);

}  // namespace qv::reader
