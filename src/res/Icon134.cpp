#include "Icon134.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace quillon {

namespace {

// The drawing is laid out in a square of this many units.
constexpr qreal kUnits = 64;

const QColor kTile(0x1f, 0x5f, 0xa8);
const QColor kShell(0xf2, 0xf2, 0xf2);

// Maps design units onto device pixels. Snapped, every edge lands on a
// pixel boundary: at 16 px an edge half a pixel off smears over two pixels,
// and a pin is one pixel wide.
class Grid {
public:
    Grid(int size, IconGrid grid) : m_size(size), m_k(size / kUnits), m_snap(grid == IconGrid::Snap) {}

    bool snapped() const { return m_snap; }
    int size() const { return m_size; }
    qreal scale(qreal u) const { return u * m_k; }

    // The drawing is symmetric about its vertical centre line; rounding
    // from that line (halves away from it) keeps it so.
    qreal x(qreal u) const {
        const qreal fromCentre = (u - kUnits / 2) * m_k;
        return m_snap ? std::floor(m_size / 2.0) + std::round(fromCentre) : m_size / 2.0 + fromCentre;
    }

    qreal y(qreal u) const { return m_snap ? std::round(u * m_k) : u * m_k; }

private:
    int m_size;
    qreal m_k;
    bool m_snap;
};

void paintTile(QPainter& p, const Grid& g) {
    // The same margin on every side, at least one pixel once snapped.
    const qreal margin = g.snapped() ? std::max<qreal>(1, std::round(g.scale(2))) : g.scale(2);
    const qreal radius = g.scale(12);
    p.setBrush(kTile);
    p.drawRoundedRect(QRectF(margin, margin, g.size() - 2 * margin, g.size() - 2 * margin), radius, radius);
}

// The connector shell, a trapezoid narrowing downwards.
void paintShell(QPainter& p, const Grid& g) {
    QPainterPath shell;
    shell.moveTo(g.x(8), g.y(20));
    shell.lineTo(g.x(56), g.y(20));
    shell.lineTo(g.x(50), g.y(46));
    shell.lineTo(g.x(14), g.y(46));
    shell.closeSubpath();
    p.setBrush(kShell);
    p.drawPath(shell);
}

// A row of `count` pins `pitch` units apart, centred on the icon, at height
// `centreY`. Snapped, each pin is a square of whole pixels, the same whole
// pitch from the next, so a row never blurs into a grey bar.
void paintPinRow(QPainter& p, const Grid& g, int count, qreal pitch, qreal centreY) {
    constexpr qreal kDiameter = 5.2;
    p.setBrush(kTile);
    if (!g.snapped()) {
        const qreal first = kUnits / 2 - pitch * (count - 1) / 2;
        const qreal r = g.scale(kDiameter / 2);
        for (int i = 0; i < count; ++i)
            p.drawEllipse(QPointF(g.x(first + i * pitch), g.scale(centreY)), r, r);
        return;
    }
    // A square pin covers as much as the round one would: sqrt(pi) / 2 of
    // its diameter across.
    const qreal d = std::max<qreal>(1, std::round(g.scale(kDiameter) * 0.886));
    const qreal step = std::max(d + 1, std::round(g.scale(pitch)));
    const qreal span = (count - 1) * step + d;
    const qreal left = std::round((g.size() - span) / 2);
    const qreal top = std::round(g.scale(centreY) - d / 2);
    for (int i = 0; i < count; ++i) p.drawRect(QRectF(left + i * step, top, d, d));
}

}  // namespace

void paintIcon134(QPainter& painter, int size, IconGrid grid) {
    const Grid g(size, grid);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    paintTile(painter, g);
    paintShell(painter, g);
    paintPinRow(painter, g, 5, 8, 28);
    paintPinRow(painter, g, 4, 8, 38);
    painter.restore();
}

QImage renderIcon134(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintIcon134(p, size, size < kIcon134SnapBelow ? IconGrid::Snap : IconGrid::Free);
    return image;
}

QIcon icon134() {
    QIcon icon;
    for (int size : kIcon134Sizes) icon.addPixmap(QPixmap::fromImage(renderIcon134(size)));
    return icon;
}

}  // namespace quillon
