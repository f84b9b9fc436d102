#pragma once

#include <QSettings>
#include <functional>
#include <QPoint>
#include <QSize>
#include <memory>
#include <optional>

namespace qv::reader {

class ReadingCommands;
class ReadingSession;
class TformLeis;
class TopicView;

// Opens the person's settings; the window remembers nothing without one.
using SettingsOpener = std::function<std::unique_ptr<QSettings>()>;
// The person's settings in the platform's usual place.
std::unique_ptr<QSettings> UserSettings();

// Where the person left off: the code, the topic and the zoom, and the window's corner, size and
// whether it was maximised,
// taken back at the first activation and kept when the window goes.
class RememberedPlace {
 public:
  RememberedPlace(TformLeis& window, ReadingSession& session, ReadingCommands& commands, TopicView& view);

  // Opens the remembered topic and zoom. A remembered code or topic that no longer exists leaves
  // the first code's first topic, which the activation has just shown.
  void RestorePlace();
  // Keeps the place, once it was taken back (a run that never opened a code keeps nothing).
  void RememberPlace();
  // Puts the window at its remembered corner, at its remembered size (no smaller than the design,
  // no larger than the screen's free area, moved onto it where it fits), and maximises it when it
  // was; false when there is no corner, or when it would be out of reach on today's screens.
  bool RestorePosition();
  bool PositionRestored() const { return positionRestored_; }

 private:
  bool RestoreGeometry(QPoint position, std::optional<QSize> size);

  TformLeis& window_;
  ReadingSession& session_;
  ReadingCommands& commands_;
  TopicView& view_;
  bool placeRestored_ = false;
  bool positionRestored_ = false;
};

}  // namespace qv::reader
