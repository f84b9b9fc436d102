#include "design.h"

#include <QApplication>
#include <QFile>

// The resources live in this static library; naming them here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void InitAssets() { Q_INIT_RESOURCE(assets); }

namespace qv::reader {

QFont DesignFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

QPixmap LoadAsset(const QString& fileName) { return LoadAsset(fileName, qApp->devicePixelRatio()); }

QPixmap LoadAsset(const QString& fileName, qreal pixelRatio) {
  static const bool initialised = (InitAssets(), true);
  (void)initialised;
  const QString path = QStringLiteral(":/assets/") + fileName;
  if (pixelRatio > 1.0) {
    // The picture drawn at twice the size keeps the design's size on the screen and stays sharp.
    const int dot = static_cast<int>(path.lastIndexOf(QLatin1Char('.')));
    const QString doubled = path.left(dot) + QStringLiteral("@2x") + path.mid(dot);
    if (QFile::exists(doubled)) {
      QPixmap pixmap(doubled);
      pixmap.setDevicePixelRatio(2.0);
      return pixmap;
    }
  }
  return QPixmap(path);
}

}  // namespace qv::reader
