#include "RecvScrollBar.h"

#include <algorithm>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

namespace quillon {

// A new instance of the application's style: a proxy owns its base.
BandedScrollBarStyle::BandedScrollBarStyle() : QProxyStyle(QApplication::style()->name()) {}

void BandedScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                              QPainter* painter, const QWidget* widget) const {
    if (control != CC_ScrollBar || !paintArea.isValid()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect area = paintArea & option->rect;
    for (int top = area.top(); top <= area.bottom(); top += kBandRows) {
        painter->save();
        painter->setClipRect(QRect(area.left(), top, area.width(), std::min(kBandRows, area.bottom() + 1 - top)),
                             Qt::IntersectClip);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        painter->restore();
    }
}

RecvScrollBar::RecvScrollBar(QWidget* parent) : QScrollBar(parent) {
    setStyle(&m_style);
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
    const Look now = look();
    const Look was = m_painted;
    const bool known = m_known;
    m_painted = now;
    m_known = true;
    if (!known || change == SliderOrientationChange || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    QRegion changed;
    // Both places of the thumb, and what lies between them should it have jumped.
    if (now.thumb != was.thumb) changed += now.thumb.united(was.thumb);
    // Some styles grey the arrow that points past an end.
    if (now.atMinimum != was.atMinimum) changed += now.subLine;
    if (now.atMaximum != was.atMaximum) changed += now.addLine;
    if (!changed.isEmpty()) update(changed);
}

void RecvScrollBar::paintEvent(QPaintEvent* event) {
    m_style.paintArea = event->rect();
    QScrollBar::paintEvent(event);
    m_style.paintArea = QRect();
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
