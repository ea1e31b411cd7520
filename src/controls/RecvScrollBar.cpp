#include "RecvScrollBar.h"

#include <QHoverEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace quillon {

RecvScrollBar::RecvScrollBar() : QScrollBar(Qt::Vertical) {
    setAttribute(Qt::WA_OpaquePaintEvent, !transient());
}

bool RecvScrollBar::transient() const {
    return style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this);
}

QStyle::SubControl RecvScrollBar::partAt(const QPoint& pos) const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ScrollBar, &option, pos, this);
}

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
    if (!m_known || change == SliderOrientationChange || transient()) {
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
    if (transient()) {
        QScrollBar::paintEvent(event);
    } else {
        QStyleOptionSlider option;
        initStyleOption(&option);
        option.subControls = QStyle::SC_All;
        if (m_pressed != QStyle::SC_None) {
            option.activeSubControls = m_pressed;
            if (!m_pointerOutside) option.state |= QStyle::State_Sunken;
        } else {
            option.activeSubControls = m_hovered;
        }
        // Each band is drawn into an image of its own height, which bounds
        // every fill whatever clip the style sets, then copied in.
        QPainter painter(this);
        const QRegion region = event->region();
        const QRect bounds = region.boundingRect();
        const QBrush background = palette().brush(QPalette::Window);
        const qreal ratio = devicePixelRatioF();
        for (int top = bounds.top(); top <= bounds.bottom(); top += kBand) {
            const QRect band = QRect(0, top, width(), kBand) & rect();
            if (!region.intersects(band)) continue;
            QImage image(band.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            QPainter bandPainter(&image);
            bandPainter.translate(0, -top);
            bandPainter.fillRect(band, background);
            style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &bandPainter, this);
            bandPainter.end();
            painter.drawImage(band.topLeft(), image);
        }
    }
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
    if (event->type() == QEvent::StyleChange) setAttribute(Qt::WA_OpaquePaintEvent, !transient());
    QScrollBar::changeEvent(event);
}

// The handlers below keep the part pressed and the part hovered as the
// toolkit's bar decides them, set before it repaints for them.

bool RecvScrollBar::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        m_hovered = partAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
        m_hovered = QStyle::SC_None;
        break;
    default:
        break;
    }
    return QScrollBar::event(event);
}

void RecvScrollBar::mousePressEvent(QMouseEvent* event) {
    QStyleOptionSlider option;
    initStyleOption(&option);
    const bool middleJumps =
        style()->styleHint(QStyle::SH_ScrollBar_MiddleClickAbsolutePosition, &option, this) != 0;
    // A press on a bar without range, or with another button held, or with
    // a button the bar does not take, presses nothing.
    const bool takes = maximum() != minimum() && !(event->buttons() & ~event->button()) &&
                       (event->button() == Qt::LeftButton || (event->button() == Qt::MiddleButton && middleJumps));
    if (takes) {
        m_pressed = partAt(event->position().toPoint());
        m_pointerOutside = false;
    }
    QScrollBar::mousePressEvent(event);
    // A press on the groove that jumps there drags the thumb.
    if (takes && isSliderDown() && m_pressed != QStyle::SC_ScrollBarSlider) {
        m_pressed = QStyle::SC_ScrollBarSlider;
        update();
    }
}

void RecvScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (m_pressed != QStyle::SC_None && !(event->buttons() & ~event->button())) {
        m_pressed = QStyle::SC_None;
        m_pointerOutside = false;
    }
    QScrollBar::mouseReleaseEvent(event);
}

void RecvScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (m_pressed != QStyle::SC_None && m_pressed != QStyle::SC_ScrollBarSlider) {
        // Off the pressed arrow or page, it no longer shows sunken.
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect part = style()->subControlRect(QStyle::CC_ScrollBar, &option, m_pressed, this);
        m_pointerOutside = !part.contains(event->position().toPoint());
    }
    QScrollBar::mouseMoveEvent(event);
}

void RecvScrollBar::hideEvent(QHideEvent* event) {
    // The toolkit's bar lets go of a pressed part when hidden.
    m_pressed = QStyle::SC_None;
    m_pointerOutside = false;
    QScrollBar::hideEvent(event);
}

}  // namespace quillon
