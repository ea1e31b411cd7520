#include "RawByteBox.h"

#include "text/HexDigits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QRectF>

#include <algorithm>

namespace quillon {

void drawRawByteBox(QPainter& painter, const QRectF& cell, std::uint8_t byte, const QPalette& palette, bool selected)
{
    painter.save();
    const QColor ground = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    const QColor ink = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    painter.fillRect(cell, ground);
    // The frame keeps off the cell's first column, where the caret stands
    // before the byte, so that the caret is not lost in the frame's side.
    const QRectF box = cell.adjusted(1.5, 1.5, -0.5, -1.5);
    painter.setPen(QPen(ink, 0));
    painter.drawRect(box);

    const char pair[2] = {hexDigitChar(byte >> 4u), hexDigitChar(byte)};
    const QString digits = QString::fromLatin1(pair, 2);
    QFont font = painter.font();
    font.setPixelSize(std::max(6, int(box.height() * 0.6)));
    painter.setFont(font);
    // Narrow cells squeeze the digits rather than cut them.
    const qreal width = QFontMetricsF(font).horizontalAdvance(digits);
    const qreal room = std::max<qreal>(1, box.width() - 2);
    painter.translate(box.center());
    if (width > room)
        painter.scale(room / width, 1);
    painter.drawText(QRectF(-width / 2, -box.height() / 2, width, box.height()), Qt::AlignCenter, digits);
    painter.restore();
}

} // namespace quillon
