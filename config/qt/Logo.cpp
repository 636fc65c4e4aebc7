// A blue gradient panel with the product name and two arrows, one up, one down.
#include "config/qt/Logo.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace zsr::config::qt {
namespace {

// Paints the logo in proportion to the size asked for, so the same drawing serves the pages and
// the small icons. An arrow is outlined from its tip: `direction` puts the shaft below the tip for
// an up arrow and above it for a down arrow, and `size` is both its height and the width of its
// head.
void DrawArrow(QPainter& painter, QPointF tip, double size, bool up)
{
    const double direction = up ? 1 : -1;
    QPainterPath arrow;
    arrow.moveTo(tip);
    arrow.lineTo(tip.x() - size / 2, tip.y() + direction * size / 2);
    arrow.lineTo(tip.x() - size / 5, tip.y() + direction * size / 2);
    arrow.lineTo(tip.x() - size / 5, tip.y() + direction * size);
    arrow.lineTo(tip.x() + size / 5, tip.y() + direction * size);
    arrow.lineTo(tip.x() + size / 5, tip.y() + direction * size / 2);
    arrow.lineTo(tip.x() + size / 2, tip.y() + direction * size / 2);
    arrow.closeSubpath();
    painter.fillPath(arrow, Qt::white);
}

}  // namespace

QPixmap LogoPixmap(QSize size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1c, 0x4f, 0x9c));
    sky.setColorAt(1, QColor(0x5d, 0xa9, 0xe9));
    painter.fillRect(pixmap.rect(), sky);
    const double arrow = size.height() * 0.38;
    DrawArrow(painter, {size.width() * 0.35, size.height() * 0.12}, arrow, true);
    // At a height of 100 each arrow is 38 high: the up tip is at 12, the down tip at 12 + 38 = 50,
    // so both span the same band.
    DrawArrow(painter, {size.width() * 0.65, size.height() * 0.12 + arrow}, arrow, false);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("Sans"));
    // The floor keeps text at 8 pixels in small pictures: 48 / 7 gives 6, so all three icon sizes
    // use 8.
    font.setPixelSize(std::max(8, size.height() / 7));
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(0, size.height() * 6 / 10, size.width(), size.height() * 4 / 10), Qt::AlignCenter,
        QStringLiteral("ZOFA Sentrel"));
    return pixmap;
}

QIcon LogoIcon()
{
    QIcon icon;
    for (const int side : {16, 32, 48})
        icon.addPixmap(LogoPixmap(QSize(side, side)));
    return icon;
}

}  // namespace zsr::config::qt
