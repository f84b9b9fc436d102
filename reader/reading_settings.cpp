/*
 * Reads and writes the reading place in Qt's settings under "leitura/" and "janela/" keys, and
 * holds the zoom steps and the test of whether a window can be reached. Loading gives defaults for
 * whatever is missing or malformed and brings zoom and measure into range; saving writes every
 * field, the position and size only when present, and syncs at once. Position and size are stored
 * as lists of two strings and read back through IntPair.
 */
#include "reading_settings.h"

#include <QSettings>
#include <algorithm>
#include <array>

#include "rich_edit.h"

namespace qv::reader {
namespace {

// Ascending order is required: ZoomStep searches these with upper_bound and lower_bound.
constexpr std::array<int, 13> kZoomSteps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
// Of the title bar, this much must lie on a screen for the window to be reachable.
constexpr int kReachableWidth = 64;
// Half of this height must show on a screen as well.
constexpr int kTitleBarHeight = 24;

const QString kCode = QStringLiteral("leitura/codigo");
const QString kKey = QStringLiteral("leitura/topico");
const QString kZoom = QStringLiteral("leitura/zoom");
const QString kHideNotes = QStringLiteral("leitura/ocultarNotas");
const QString kMeasure = QStringLiteral("leitura/medida");
const QString kLimitLines = QStringLiteral("leitura/limitarLinhas");
const QString kPosition = QStringLiteral("janela/posicao");
const QString kSize = QStringLiteral("janela/tamanho");
const QString kMaximized = QStringLiteral("janela/maximizada");

// Exactly two entries, each an integer after trimming; anything else, such as one number or "10,
// x", gives nothing.
std::optional<std::pair<int, int>> IntPair(const QSettings& settings, const QString& name) {
  const QStringList parts = settings.value(name).toStringList();
  if (parts.size() != 2) return std::nullopt;
  bool firstOk = false;
  bool secondOk = false;
  const int first = parts[0].trimmed().toInt(&firstOk);
  const int second = parts[1].trimmed().toInt(&secondOk);
  if (!firstOk || !secondOk) return std::nullopt;
  return std::pair{first, second};
}

}  // namespace

// The bounds are the rich edit's own zoom limits.
int ClampZoom(int percent) { return std::clamp(percent, vcl::TRichEdit::kMinZoom, vcl::TRichEdit::kMaxZoom); }

int ClampMeasure(int characters) { return std::clamp(characters, kMinMeasure, kMaxMeasure); }

// Up gives the first step strictly above the clamped percent, down the last step strictly below
// it, and the ends hold. Examples: 100 gives 110 up and 90 down; 95 gives 100 up and 90 down; 300
// up stays 300, 50 down stays 50.
int ZoomStep(int percent, int direction) {
  percent = ClampZoom(percent);
  if (direction > 0) {
    const auto next = std::upper_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
    return next == kZoomSteps.end() ? kZoomSteps.back() : *next;
  }
  const auto next = std::lower_bound(kZoomSteps.begin(), kZoomSteps.end(), percent);
  return next == kZoomSteps.begin() ? kZoomSteps.front() : *(next - 1);
}

ReadingPlace LoadReadingPlace(const QSettings& settings) {
  ReadingPlace place;
  // A settings file with an access or format error gives all the defaults.
  if (settings.status() != QSettings::NoError) return place;
  place.code = settings.value(kCode).toString();
  place.key = settings.value(kKey).toString();
  bool zoomOk = false;
  // A missing key gives 100, as does a value that is not a number.
  const int zoom = settings.value(kZoom, 100).toInt(&zoomOk);
  place.zoom = zoomOk ? ClampZoom(zoom) : 100;
  place.hideNotes = settings.value(kHideNotes, false).toBool();
  bool measureOk = false;
  const int measure = settings.value(kMeasure, kDefaultMeasure).toInt(&measureOk);
  place.measure = measureOk ? ClampMeasure(measure) : kDefaultMeasure;
  place.limitLines = settings.value(kLimitLines, true).toBool();
  if (const auto position = IntPair(settings, kPosition)) place.position = QPoint(position->first, position->second);
  // A size is kept only when both sides are positive.
  if (const auto size = IntPair(settings, kSize); size && size->first > 0 && size->second > 0) {
    place.size = QSize(size->first, size->second);
  }
  place.maximized = settings.value(kMaximized, false).toBool();
  return place;
}

void SaveReadingPlace(QSettings& settings, const ReadingPlace& place) {
  settings.setValue(kCode, place.code);
  settings.setValue(kKey, place.key);
  settings.setValue(kZoom, place.zoom);
  settings.setValue(kHideNotes, place.hideNotes);
  settings.setValue(kMeasure, place.measure);
  settings.setValue(kLimitLines, place.limitLines);
  // An absent position or size writes nothing, so the one stored before stays.
  if (place.position) {
    settings.setValue(kPosition,
                      QStringList{QString::number(place.position->x()), QString::number(place.position->y())});
  }
  if (place.size) {
    settings.setValue(kSize, QStringList{QString::number(place.size->width()), QString::number(place.size->height())});
  }
  settings.setValue(kMaximized, place.maximized);
  // Written to storage now rather than when the settings object goes.
  settings.sync();
}

bool ReachableOnScreens(const QRect& frame, const QList<QRect>& screens) {
  // Only a strip 24 pixels tall at the frame's top is tested.
  const QRect titleBar(frame.topLeft(), QSize(frame.width(), kTitleBarHeight));
  return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
    const QRect seen = titleBar.intersected(screen);
    // One screen must show at least 64 pixels of its width (the whole width when the frame is
    // narrower) and 12 of its height. Example: a frame 1040 wide at x = -1000 shows 40 pixels on a
    // screen starting at 0, which is too few.
    return seen.width() >= std::min(kReachableWidth, frame.width()) && seen.height() >= kTitleBarHeight / 2;
  });
}

}  // namespace qv::reader
