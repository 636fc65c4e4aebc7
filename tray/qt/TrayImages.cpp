// The tray images are the Windows build's own icon files (drawn by
// scripts/tools/draw-icons.py), built into the program as Qt resources.
#include "tray/qt/TrayImages.h"

namespace zsr::tray::qt {

QIcon TrayIconImage(TrayDirection direction, int imageIndex)
{
    const int index = imageIndex >= 0 && imageIndex <= 2 ? imageIndex : 2;
    return QIcon(QStringLiteral(":/tray/tray_%1_%2.ico")
                     .arg(direction == TrayDirection::Upload ? QStringLiteral("up") : QStringLiteral("down"))
                     .arg(index));
}

QPixmap TrayImage(TrayDirection direction, int imageIndex, int side)
{
    return TrayIconImage(direction, imageIndex).pixmap(side, side);
}

}  // namespace zsr::tray::qt
