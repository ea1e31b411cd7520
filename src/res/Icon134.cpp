#include "Icon134.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quillon {

namespace {

// A nine-pin serial connector on a blue tile, drawn in a 64-unit square.
QPixmap drawIcon(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    QPainterPath shell;
    shell.moveTo(8, 20);
    shell.lineTo(56, 20);
    shell.lineTo(50, 46);
    shell.lineTo(14, 46);
    shell.closeSubpath();
    p.setBrush(QColor(0xf2, 0xf2, 0xf2));
    p.drawPath(shell);

    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    for (int i = 0; i < 5; ++i) p.drawEllipse(QPointF(16 + i * 8.0, 28), 2.6, 2.6);
    for (int i = 0; i < 4; ++i) p.drawEllipse(QPointF(20 + i * 8.0, 38), 2.6, 2.6);
    return pixmap;
}

}  // namespace

QIcon icon134() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(drawIcon(size));
    return icon;
}

}  // namespace quillon
