#include "RecvScrollBar.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

namespace quillon {

RecvScrollBar::Look RecvScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const auto part = [&](QStyle::SubControl control) {
        return style()->subControlRect(QStyle::CC_ScrollBar, &option, control, this);
    };
    Look now;
    now.thumb = part(QStyle::SC_ScrollBarSlider);
    now.subLine = part(QStyle::SC_ScrollBarSubLine);
    now.addLine = part(QStyle::SC_ScrollBarAddLine);
    now.atMinimum = value() <= minimum();
    now.atMaximum = value() >= maximum();
    return now;
}

void RecvScrollBar::sliderChange(SliderChange change) {
    if (!m_known || change == SliderOrientationChange ||
        style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Looked at once the changes in hand are made: an append changes the
    // range and then the value, and only where they leave the thumb counts.
    if (m_updateQueued) return;
    m_updateQueued = true;
    QMetaObject::invokeMethod(this, &RecvScrollBar::updateChanged, Qt::QueuedConnection);
}

void RecvScrollBar::updateChanged() {
    m_updateQueued = false;
    if (!m_known) return;
    const Look now = look();
    // Styles draw a part's outline a pixel or so beyond its rectangle.
    const auto withEdges = [this](const QRect& part) { return part.adjusted(-kEdge, -kEdge, kEdge, kEdge) & rect(); };
    QRegion changed;
    // Both places, and what lies between them should the thumb have jumped.
    if (now.thumb != m_painted.thumb) changed += withEdges(now.thumb.united(m_painted.thumb));
    // Some styles grey the arrow that points past an end.
    if (now.atMinimum != m_painted.atMinimum) changed += withEdges(now.subLine);
    if (now.atMaximum != m_painted.atMaximum) changed += withEdges(now.addLine);
    m_painted = now;
    if (!changed.isEmpty()) update(changed);
}

void RecvScrollBar::paintEvent(QPaintEvent* event) {
    QScrollBar::paintEvent(event);
    // Whatever was asked for before, the bar now shows this look wherever it
    // was painted; a change not yet looked at is compared with it.
    if (!m_updateQueued) {
        m_painted = look();
        m_known = true;
    }
}

void RecvScrollBar::resizeEvent(QResizeEvent* event) {
    m_known = false;
    QScrollBar::resizeEvent(event);
}

void RecvScrollBar::changeEvent(QEvent* event) {
    m_known = false;
    QScrollBar::changeEvent(event);
}

}  // namespace quillon
