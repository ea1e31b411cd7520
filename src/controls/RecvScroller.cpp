#include "RecvScroller.h"

#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quillon {

qint64 RecvScroller::firstVisibleRow() const
{
    return m_wrap.firstRow() + m_area.verticalScrollBar()->value();
}

int RecvScroller::visibleRows() const
{
    return std::max(1, m_area.viewport()->height() / m_painter.lineHeight());
}

bool RecvScroller::atEnd() const
{
    const QScrollBar* bar = m_area.verticalScrollBar();
    return bar->value() >= bar->maximum();
}

void RecvScroller::updateRange()
{
    QScrollBar* bar = m_area.verticalScrollBar();
    const int page = visibleRows();
    const qint64 maxValue = std::max<qint64>(0, m_wrap.rowCount() - page);
    bar->setRange(0, int(std::min<qint64>(maxValue, INT_MAX)));
    bar->setPageStep(page);
    bar->setSingleStep(1);
}

void RecvScroller::toEnd()
{
    QScrollBar* bar = m_area.verticalScrollBar();
    bar->setValue(bar->maximum());
}

void RecvScroller::keepInSight(bool wasAtEnd, qint64 topOffset)
{
    updateRange();
    if (wasAtEnd)
        toEnd();
    else
        m_area.verticalScrollBar()->setValue(
            int(std::min<qint64>(INT_MAX, m_wrap.rowOf(topOffset) - m_wrap.firstRow())));
    m_area.viewport()->update();
}

void RecvScroller::followAppend(qint64 firstBefore, qint64 changedFrom, bool dropped)
{
    m_appending = true;
    updateRange();
    toEnd();
    m_appending = false;
    QWidget* viewport = m_area.viewport();
    if (dropped) {
        viewport->update();
        return;
    }
    const qint64 first = firstVisibleRow();
    if (first - firstBefore > visibleRows() || first < firstBefore) {
        viewport->update();
        return;
    }
    const int lineHeight = m_painter.lineHeight();
    if (first > firstBefore)
        viewport->scroll(0, -int(first - firstBefore) * lineHeight);
    const int top = int(std::max(changedFrom, first) - first) * lineHeight;
    viewport->update(QRect(0, top, viewport->width(), viewport->height() - top));
}

void RecvScroller::scrolledBy(int dy)
{
    if (m_appending)
        return;
    if (std::abs(dy) < visibleRows())
        m_area.viewport()->scroll(0, dy * m_painter.lineHeight());
    else
        m_area.viewport()->update();
}

} // namespace quillon
