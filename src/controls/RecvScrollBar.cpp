#include "RecvScrollBar.h"

#include <QStyle>
#include <QStyleOptionSlider>

namespace quillon {

RecvScrollBar::Look RecvScrollBar::look() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    Look now;
    now.thumb = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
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
    if (!known || change == SliderOrientationChange || now.atMinimum != was.atMinimum ||
        now.atMaximum != was.atMaximum || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Both places, and what lies between them should the thumb have jumped.
    if (now.thumb != was.thumb) update(now.thumb.united(was.thumb));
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
