// The Qt window's fonts, in the pixel sizes of the Windows window: Tahoma of
// 9 pixels (bold for the version labels), 11 pixels bold for the service
// status, and the menu bar in the 11 pixels of the Windows menu font.
#pragma once

#include <QFont>

namespace zsr::config::qt {

inline constexpr int kWindowFontPixels = 9;
inline constexpr int kStatusFontPixels = 11;
inline constexpr int kMenuFontPixels = 11;

inline QFont WindowFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace zsr::config::qt
