// The receive view's scrolling: which rows are in sight, the scroll bar's
// range, following the end as text arrives, and moving the pixels that stay
// in sight rather than painting them again. The bar's value counts rows from
// the wrap's first row.
#pragma once

#include "RecvPainter.h"
#include "RecvWrap.h"

#include <QAbstractScrollArea>

namespace quillon {

class RecvScroller {
public:
    RecvScroller(QAbstractScrollArea& area, const RecvWrap& wrap, const RecvPainter& painter)
        : m_area(area), m_wrap(wrap), m_painter(painter)
    {
    }

    qint64 firstVisibleRow() const;
    int visibleRows() const;
    bool atEnd() const;
    // The bar's range and steps for the rows there are now.
    void updateRange();
    void toEnd();

    // After the wrap changed (a new width or font): `topOffset`, the offset
    // the top row began with, stays at the top, or the end in sight if it was.
    void keepInSight(bool wasAtEnd, qint64 topOffset);
    // After an append (`firstBefore`: the top row before it; `changedFrom`:
    // the first row it changed): goes to the end, as the platform's edit
    // control did for every append. The rows that stay in sight move up in
    // the window's own image and are not painted again; only the changed and
    // the new rows are, with the window's next repaint.
    void followAppend(qint64 firstBefore, qint64 changedFrom, bool dropped);
    // The bar moved by `dy` rows (QAbstractScrollArea::scrollContentsBy).
    void scrolledBy(int dy);

private:
    QAbstractScrollArea& m_area;
    const RecvWrap& m_wrap;
    const RecvPainter& m_painter;
    // followAppend() moves the pixels itself.
    bool m_appending = false;
};

} // namespace quillon
