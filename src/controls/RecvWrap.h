// Where the receive view's text breaks into rows: fixed-width cells
// (CellWidths) in rows of `columns` cells; CR LF, a lone CR and a lone LF end
// a row, and a row that is full continues on the next one. A wide character
// that does not fit at the end of a row moves to the next.
//
// The row of any offset is found from marks: the wrap state at every
// kMarkStep-th offset, recorded as text is appended. An append therefore costs
// only its own length; finding a row costs a binary search over the marks and
// a scan of at most one step. A change of width rewraps everything once.
#pragma once

#include "CellWidths.h"
#include "RecvBuffer.h"

#include <deque>

namespace quillon {

// The state before a unit: the row and cell column it would go to, and
// whether the unit before was a CR (an LF right after it is the same break).
struct WrapState {
    qint64 row = 0;
    int col = 0;
    bool afterCR = false;
};

// Where one unit goes: the one definition of a wrap step, used to place
// units for painting and to advance the state over text. `cells` is the
// unit's width (CellWidths); CR and LF are line breaks.
struct WrapPlace {
    bool placed;     // false for the LF of a CR LF, which is no unit of its own
    bool startsRow;  // the unit is the first of its row
    qint64 row;
    int col;
};

inline WrapPlace wrapStep(WrapState& st, char16_t c, int cells, int columns)
{
    if (c == u'\r' || c == u'\n') {
        if (c == u'\n' && st.afterCR) {
            st.afterCR = false;
            return WrapPlace{false, false, st.row, st.col};
        }
        // A line break sits at the end of its row with no cells.
        const WrapPlace place{true, st.col == 0, st.row, st.col};
        ++st.row;
        st.col = 0;
        st.afterCR = c == u'\r';
        return place;
    }
    bool starts = st.col == 0;
    // A unit that does not fit moves to the next row; a row never breaks
    // before its first unit, so a wide one on a one-cell row overflows it.
    if (cells > 0 && st.col > 0 && st.col + cells > columns) {
        ++st.row;
        st.col = 0;
        starts = true;
    }
    const WrapPlace place{true, starts, st.row, st.col};
    st.col += cells;
    st.afterCR = false;
    return place;
}

class RecvWrap {
public:
    static constexpr qint64 kMarkStep = 4096;

    struct Position {
        qint64 offset;
        WrapState state;   // the state before the unit at `offset`
    };

    // One placed unit. A line break is placed at the end of its row with no
    // cells; the LF of a CR LF is not placed at all.
    struct Cell {
        qint64 offset;
        qint64 row;
        int col;
        int cells;
        char16_t unit;
        bool lineBreak;
    };

    RecvWrap(const RecvBuffer& buffer, const CellWidths& widths);

    int columns() const { return m_columns; }
    // Sets the width in cells (at least 1) and rewraps all the text.
    void setColumns(int columns);
    // Rewraps all the text (the cell widths changed); the first row keeps its
    // number and starts at column 0.
    void rewrap();
    // Wraps the text appended to the buffer since the last call.
    void extend();
    // The buffer was cleared.
    void reset();
    // Forgets the text before `offset`; call before the buffer drops it. The
    // row of `offset` becomes the first row (it may start past column 0).
    void dropBefore(qint64 offset);

    qint64 firstRow() const { return m_top.row; }
    qint64 lastRow() const { return m_end.row; }
    qint64 rowCount() const { return m_end.row - m_top.row + 1; }

    // The first unit of `row` (clamped to the rows there are); for an empty
    // last row, the end of the text.
    Position rowStart(qint64 row) const;
    // The state before the unit at `offset` (clamped to the text).
    Position positionOf(qint64 offset) const;
    // The row the unit at `offset` is drawn in (the last row at the end).
    qint64 rowOf(qint64 offset) const;
    // The offset nearest to cell column `column` of `row`: a caret position.
    // Past the end of a row's text it is the offset of the row's line break,
    // or of the next row's first unit where the row wrapped.
    qint64 offsetAt(qint64 row, double column) const;

    // Calls f(const Cell&) for every placed unit of rows [first, last].
    template <class F>
    void forEachCell(qint64 first, qint64 last, F&& f) const
    {
        visit(rowStart(first), [&](const Cell& cell, bool, const WrapState&) {
            if (cell.row > last)
                return false;
            f(cell);
            return true;
        });
    }

private:
    struct NoMarks;
    struct RecordMarks;
    // Advances `st` over [from, to), handing `marks` the state at every
    // kMarkStep-th offset on the way.
    template <class Marks>
    void advance(qint64 from, qint64 to, WrapState& st, Marks marks) const;
    void pushMark(qint64 offset, const WrapState& st);
    qint64 markOffset(std::size_t index) const { return (m_firstMark + qint64(index)) * kMarkStep; }

    // Places units from `from` on, calling v(cell, startsRow, stateBefore)
    // until it returns false or the text ends.
    template <class V>
    void visit(const Position& from, V&& v) const;

    const RecvBuffer& m_buffer;
    const CellWidths& m_widths;
    int m_columns = 80;
    qint64 m_topOffset = 0;
    WrapState m_top;
    qint64 m_endOffset = 0;
    WrapState m_end;
    std::deque<WrapState> m_marks;   // m_marks[i]: state before offset (m_firstMark + i) * kMarkStep
    qint64 m_firstMark = 0;
};

template <class V>
void RecvWrap::visit(const Position& from, V&& v) const
{
    WrapState st = from.state;
    const int columns = m_columns;
    m_buffer.forEachSpan(from.offset, m_buffer.end(), [&](const RecvBuffer::Span& span) {
        for (qsizetype i = 0; i < span.size; ++i) {
            const char16_t c = span.latin1 ? char16_t(static_cast<unsigned char>(span.latin1[i])) : span.utf16[i];
            const qint64 offset = span.offset + i;
            const WrapState before = st;
            const bool lineBreak = c == u'\r' || c == u'\n';
            const int w = lineBreak ? 0 : m_widths.cells(c);
            const WrapPlace place = wrapStep(st, c, w, columns);
            if (!place.placed)
                continue;
            const Cell cell{offset, place.row, place.col, w, c, lineBreak};
            if (!v(cell, place.startsRow, before))
                return false;
        }
        return true;
    });
}

} // namespace quillon
