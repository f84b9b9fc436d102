/*
 * Saves and restores where the person left off, through settings that the window's OpenSettings
 * opens anew for each call and drops when the call ends. RestorePlace reapplies the zoom, measure,
 * line limit and notes state, then reopens the remembered code and topic. It also sets
 * placeRestored_, without which RememberPlace writes nothing. RestorePosition reads the same
 * settings on its own, and RestoreGeometry fits the remembered corner and size to today's screens
 * before moving the window and setting positionRestored_.
 */
#include "remembered_place.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

#include "main_window.h"
#include "reading_commands.h"
#include "reading_session.h"
#include "reading_settings.h"
#include "topic_view.h"

namespace qv::reader {

std::unique_ptr<QSettings> UserSettings() {
  return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Quorvela"),
                                     QStringLiteral("quorvela"));
}

RememberedPlace::RememberedPlace(TformLeis& window, ReadingSession& session, ReadingCommands& commands, TopicView& view)
    : window_(window), session_(session), commands_(commands), view_(view) {}

void RememberedPlace::RestorePlace() {
  if (!window_.OpenSettings) return;
  const std::unique_ptr<QSettings> settings = window_.OpenSettings();
  if (settings == nullptr) return;
  const ReadingPlace place = LoadReadingPlace(*settings);
  // Set before the code is looked up, so a place whose code has gone is still overwritten with the
  // current one when the window goes.
  placeRestored_ = true;
  view_.SetZoom(place.zoom);
  view_.SetMeasure(place.measure, place.limitLines);
  window_.SetLinesLimited(place.limitLines);
  // Compared before the remembered state is applied, so it tells whether the text already shown
  // was drawn with the other notes state.
  const bool notesChange = place.hideNotes != session_.HideNotes();
  window_.SetNotesHidden(place.hideNotes, false);
  const std::string key = place.key.toStdString();
  // An empty code name skips the lookup. A non-empty one is turned into file-name bytes, the
  // inverse of the decodeName that RememberPlace stores.
  const std::optional<int> code =
      place.code.isEmpty() ? std::nullopt : session_.CodeToRestore(QFile::encodeName(place.code).toStdString(), key);
  if (!code) {
    // The topic the activation showed is shown again without its notes.
    if (notesChange) window_.ShowTopicAgain();
    return;
  }
  commands_.OpenTreeTopic(*code, key);
  // Where the reading goes on, the history begins.
  session_.RestartHistory(commands_.CurrentPlace());
}

void RememberedPlace::RememberPlace() {
  if (!window_.OpenSettings || !placeRestored_) return;
  const std::unique_ptr<QSettings> settings = window_.OpenSettings();
  if (settings == nullptr) return;
  ReadingPlace place;
  // CurrentCode must index CodeFiles here; placeRestored_ ensures a restore ran first.
  place.code = QFile::decodeName(QByteArray::fromStdString(session_.CodeFiles()[session_.CurrentCode()]));
  place.key = QString::fromStdString(session_.CurrentKey());
  place.zoom = view_.Zoom();
  place.hideNotes = session_.HideNotes();
  place.measure = view_.Measure();
  place.limitLines = view_.LimitsLines();
  place.maximized = window_.isMaximized();
  if (place.maximized) {
    // The size and corner it goes back to.
    const QRect normal = window_.normalGeometry();
    // Stores the frame's corner, as the other branch does. Example: frame at (100,50) and client
    // at (108,81) give an offset of (8,31), so a normal corner of (300,200) is stored as
    // (292,169).
    place.position = normal.topLeft() - (window_.geometry().topLeft() - window_.frameGeometry().topLeft());
    place.size = normal.size();
  } else {
    place.position = window_.frameGeometry().topLeft();
    // The size kept is the client size, without the frame, while the position is the frame's
    // corner.
    place.size = window_.size();
  }
  SaveReadingPlace(*settings, place);
}

bool RememberedPlace::RestorePosition() {
  if (!window_.OpenSettings) return false;
  const std::unique_ptr<QSettings> settings = window_.OpenSettings();
  if (settings == nullptr) return false;
  const ReadingPlace place = LoadReadingPlace(*settings);
  // Maximising is applied even when there was no corner or it was out of reach.
  const bool restored = place.position && RestoreGeometry(*place.position, place.size);
  if (place.maximized) window_.setWindowState(window_.windowState() | Qt::WindowMaximized);
  return restored;
}

bool RememberedPlace::RestoreGeometry(QPoint position, std::optional<QSize> size) {
  // The design is the least size.
  QSize client =
      size.value_or(window_.size()).expandedTo(QSize(TformLeis::kDesignClientWidth, TformLeis::kDesignClientHeight));
  const QSize extra = window_.FrameExtra();
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  // Out of reach leaves the window where it is and positionRestored_ false.
  if (!ReachableOnScreens(QRect(position, client + extra), screens)) return false;
  // Within the screen it is reached on: no larger than its free area, and wholly on it where
  // it fits.
  const QRect titleBar(position, QSize(client.width() + extra.width(), extra.height() > 0 ? extra.height() : 24));
  // Picks the screen that holds the widest part of that strip; on a tie the first such screen
  // wins.
  const auto area = std::max_element(screens.begin(), screens.end(), [&](const QRect& a, const QRect& b) {
    return titleBar.intersected(a).width() < titleBar.intersected(b).width();
  });
  // The design minimum is applied last, so on a screen smaller than the design the design size
  // wins.
  client = client.boundedTo(area->size() - extra)
               .expandedTo(QSize(TformLeis::kDesignClientWidth, TformLeis::kDesignClientHeight));
  const QSize outer = client + extra;
  // right()+1 is the area's exclusive edge. Example: area 0..1919 with an outer width of 1000
  // turns x=1500 into 920. When the window is wider than the area, the max pins it to the left
  // edge.
  position.setX(std::max(area->left(), std::min(position.x(), area->right() + 1 - outer.width())));
  position.setY(std::max(area->top(), std::min(position.y(), area->bottom() + 1 - outer.height())));
  if (client != window_.size()) window_.SetClientSize(client.width(), client.height());
  window_.move(position);
  positionRestored_ = true;
  return true;
}

}  // namespace qv::reader
