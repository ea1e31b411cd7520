#include "LineIndicator.h"

#include <QMouseEvent>
#include <QPainter>

namespace quillon {

LineIndicator::LineIndicator(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
}

void LineIndicator::setText(const QString& text) {
    if (text == m_text) return;
    m_text = text;
    update();
}

void LineIndicator::setLit(bool lit) {
    if (lit == m_lit) return;
    m_lit = lit;
    update();
}

void LineIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool lit = m_lit && isEnabled();
    const QRectF field = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(lit ? QColor(0x1e, 0x7b, 0x1e) : palette().color(QPalette::Mid));
    p.setBrush(lit ? QColor(0x3c, 0xc8, 0x3c) : palette().color(QPalette::Window));
    p.drawRoundedRect(field, 3, 3);
    p.setPen(isEnabled() ? palette().color(QPalette::WindowText)
                         : palette().color(QPalette::Disabled, QPalette::WindowText));
    // A size smaller than the window's, so the name keeps clear of the rim
    // in a field as small as a corner allows.
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    p.setFont(small);
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

void LineIndicator::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) emit clicked();
    QWidget::mousePressEvent(event);
}

}  // namespace quillon
