// Tray images on a 16-unit grid, scaled to the size asked for.
#include "service/qt/TrayImages.h"

#include <QPainter>
#include <QPainterPath>

namespace zsr::qt {
namespace {

QColor TrayColour(int imageIndex)
{
    switch (imageIndex) {
    case 0: return QColor(0x1e, 0xa0, 0x32);  // idle
    case 1: return QColor(0xd8, 0x1e, 0x1e);  // busy
    default: return QColor(0xf0, 0xc0, 0x10);  // initial
    }
}

}  // namespace

QPixmap TrayImage(TrayDirection direction, int imageIndex, int side)
{
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 16.0, side / 16.0);

    // The tray: an open box seen from the front, its rim a shade darker.
    const QColor colour = TrayColour(imageIndex);
    QPainterPath tray;
    tray.moveTo(0.5, 8.5);
    tray.lineTo(4.0, 8.5);
    tray.lineTo(5.5, 10.5);
    tray.lineTo(10.5, 10.5);
    tray.lineTo(12.0, 8.5);
    tray.lineTo(15.5, 8.5);
    tray.lineTo(15.5, 15.5);
    tray.lineTo(0.5, 15.5);
    tray.closeSubpath();
    painter.setPen(QPen(colour.darker(160), 1.0));
    painter.setBrush(colour);
    painter.drawPath(tray);

    // The arrow, outlined so it reads on a light panel too.
    const bool up = direction == TrayDirection::Upload;
    QPainterPath arrow;
    const double tip = up ? 0.5 : 13.0;
    const double base = up ? 6.0 : 7.5;
    const double tail = up ? 13.0 : 0.5;
    arrow.moveTo(8.0, tip);
    arrow.lineTo(13.0, base);
    arrow.lineTo(10.0, base);
    arrow.lineTo(10.0, tail);
    arrow.lineTo(6.0, tail);
    arrow.lineTo(6.0, base);
    arrow.lineTo(3.0, base);
    arrow.closeSubpath();
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 0.8));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    return pixmap;
}

QIcon TrayIconImage(TrayDirection direction, int imageIndex)
{
    QIcon icon;
    for (const int side : {16, 22, 24, 32, 48})
        icon.addPixmap(TrayImage(direction, imageIndex, side));
    return icon;
}

}  // namespace zsr::qt
