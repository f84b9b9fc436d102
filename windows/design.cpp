#include "windows/design.h"

#include <QApplication>

// The resources live in this static library; naming them here keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void InitAssets() { Q_INIT_RESOURCE(assets); }

namespace qv::windows {

QFont DesignFont() {
  QFont font = QApplication::font();
  font.setPointSize(8);
  return font;
}

QPixmap LoadAsset(const QString& fileName) {
  static const bool initialised = (InitAssets(), true);
  (void)initialised;
  return QPixmap(QStringLiteral(":/assets/") + fileName);
}

}  // namespace qv::windows
