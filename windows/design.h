#pragma once

#include <QFont>
#include <QPixmap>
#include <QString>

// What the three windows share of their design.
namespace qv::windows {

// The windows' font: the platform's sans-serif user-interface font at 8 points.
QFont DesignFont();

// A picture of assets/ (compiled into the program), by file name.
QPixmap LoadAsset(const QString& fileName);

}  // namespace qv::windows
