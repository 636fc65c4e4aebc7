// The six tray images, the same as the Windows build's: a white arrow (up for
// uploads, down for downloads) over a green (idle), red (busy) or yellow
// (initial) tray shape.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "tray/TrayIcons.h"

namespace zsr::tray::qt {

// `imageIndex` 0 green, 1 red, 2 yellow; drawn at `side` pixels square.
QPixmap TrayImage(TrayDirection direction, int imageIndex, int side = 16);

// The image at the sizes a tray may ask for.
QIcon TrayIconImage(TrayDirection direction, int imageIndex);

}  // namespace zsr::tray::qt
