#include "RecvScrollBar.h"

#include <QMetaObject>
#include <QPaintEvent>
#include <QRegion>

#include <algorithm>
#include <cstdlib>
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
    if (now.thumb != m_painted.thumb) changed += thumbChange(m_painted.thumb, now.thumb);
    // Some styles grey the arrow that points past an end.
    if (now.atMinimum != m_painted.atMinimum) changed += withEdges(now.subLine);
    if (now.atMaximum != m_painted.atMaximum) changed += withEdges(now.addLine);
    m_painted = now;
    if (!changed.isEmpty()) update(changed);
}

QRegion RecvScrollBar::thumbChange(const QRect& was, const QRect& now) const {
    const QRect wasOutline = was.adjusted(-kEdge, -kEdge, kEdge, kEdge);
    const QRect nowOutline = now.adjusted(-kEdge, -kEdge, kEdge, kEdge);
    if (orientation() != Qt::Vertical || was.left() != now.left() || was.width() != now.width() ||
        !wasOutline.intersects(nowOutline))
        return QRegion(wasOutline.united(nowOutline)) & rect();
    // A thumb that moved or changed length by a few pixels: where its ends
    // were and are, and where its middle was and is.
    QRegion changed;
    const auto rows = [&](int a, int b, int margin) {
        changed += QRect(now.left() - kEdge, std::min(a, b) - margin, now.width() + 2 * kEdge,
                         std::abs(a - b) + 1 + 2 * margin);
    };
    if (was.top() != now.top()) rows(was.top(), now.top(), kEdge);
    if (was.bottom() != now.bottom()) rows(was.bottom(), now.bottom(), kEdge);
    if (was.center().y() != now.center().y()) {
        rows(was.center().y(), was.center().y(), kGrip);
        rows(now.center().y(), now.center().y(), kGrip);
    }
    return changed & rect();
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
