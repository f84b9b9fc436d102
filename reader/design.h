#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

// What the main window, the credits window and the progress window share of their design; the
// two dialogs of the reading commands keep the platform's own look.
namespace qv::reader {

// The windows' font: the platform's sans-serif user-interface font at 8 points.
QFont DesignFont();

// A picture of assets/ (compiled into the program), by file name. On a screen at more than 1x
// the picture drawn at 2x (name@2x.png) is taken when there is one; either way the pixmap's
// size in the design's pixels is that of the 1x picture.
QPixmap LoadAsset(const QString& fileName);
QPixmap LoadAsset(const QString& fileName, qreal pixelRatio);

}  // namespace qv::reader
