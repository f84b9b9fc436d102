#include "remembered_place.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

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
  placeRestored_ = true;
  view_.SetZoom(place.zoom);
  const bool notesChange = place.hideNotes != session_.HideNotes();
  window_.SetNotesHidden(place.hideNotes, false);
  const std::string key = place.key.toStdString();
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
  place.code = QFile::decodeName(QByteArray::fromStdString(session_.CodeFiles()[session_.CurrentCode()]));
  place.key = QString::fromStdString(session_.CurrentKey());
  place.zoom = view_.Zoom();
  place.hideNotes = session_.HideNotes();
  place.position = window_.frameGeometry().topLeft();
  place.size = window_.size();
  SaveReadingPlace(*settings, place);
}

bool RememberedPlace::RestorePosition() {
  if (!window_.OpenSettings) return false;
  const std::unique_ptr<QSettings> settings = window_.OpenSettings();
  if (settings == nullptr) return false;
  const ReadingPlace place = LoadReadingPlace(*settings);
  if (!place.position) return false;
  // The window's size is fixed by its design; only a larger one is kept.
  const QSize client = place.size.value_or(window_.size())
                           .expandedTo(QSize(TformLeis::kDesignClientWidth, TformLeis::kDesignClientHeight));
  QList<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
  const QRect frame(*place.position, client + window_.FrameExtra());
  if (!ReachableOnScreens(frame, screens)) return false;
  if (client != window_.size()) window_.SetClientSize(client.width(), client.height());
  window_.move(*place.position);
  positionRestored_ = true;
  return true;
}

}  // namespace qv::reader
