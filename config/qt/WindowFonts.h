// The Qt window's fonts in the pixel sizes of the Windows window, and its
// menu bar in the 11 pixels of the Windows menu font.
#pragma once

#include <QFont>

#include "config/WindowMeasures.h"

namespace zsr::config::qt {

inline constexpr int kMenuFontPixels = 11;

inline QFont WindowFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace zsr::config::qt
