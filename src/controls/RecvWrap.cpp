#include "RecvWrap.h"

#include <algorithm>

namespace quillon {
namespace {

// The state after `n` more one-cell units, none of them a line break, from a
// state whose column is within the row (col <= columns).
WrapState afterNarrowRun(const WrapState& st, qint64 n, int columns)
{
    if (n == 0)
        return st;
    const qint64 last = st.col + n - 1;   // linear cell of the last unit
    return WrapState{st.row + last / columns, int(last % columns) + 1, false};
}

} // namespace

struct RecvWrap::NoMarks {
    static constexpr bool kRecords = false;
    void operator()(qint64, const WrapState&) const {}
};

struct RecvWrap::RecordMarks {
    static constexpr bool kRecords = true;
    RecvWrap* wrap;
    void operator()(qint64 offset, const WrapState& st) const { wrap->pushMark(offset, st); }
};

RecvWrap::RecvWrap(const RecvBuffer& buffer, const CellWidths& widths)
    : m_buffer(buffer), m_widths(widths)
{
}

void RecvWrap::setColumns(int columns)
{
    m_columns = std::max(1, columns);
    rewrap();
}

void RecvWrap::rewrap()
{
    m_top.col = 0;
    m_topOffset = m_buffer.begin();
    m_marks.clear();
    m_firstMark = (m_topOffset + kMarkStep - 1) / kMarkStep;
    m_end = m_top;
    m_endOffset = m_topOffset;
    extend();
}

void RecvWrap::extend()
{
    advance(m_endOffset, m_buffer.end(), m_end, RecordMarks{this});
    m_endOffset = m_buffer.end();
}

void RecvWrap::reset()
{
    m_top = WrapState{};
    rewrap();
}

void RecvWrap::dropBefore(qint64 offset)
{
    const Position p = positionOf(offset);
    m_topOffset = p.offset;
    m_top = p.state;
    while (!m_marks.empty() && markOffset(0) < m_topOffset) {
        m_marks.pop_front();
        ++m_firstMark;
    }
    if (m_marks.empty())
        m_firstMark = std::max(m_firstMark, (m_topOffset + kMarkStep - 1) / kMarkStep);
}

void RecvWrap::pushMark(qint64 offset, const WrapState& st)
{
    // Scans record marks in offset order without gaps, each once.
    Q_ASSERT(offset == markOffset(m_marks.size()));
    if (offset == markOffset(m_marks.size()))
        m_marks.push_back(st);
}

template <class Marks>
void RecvWrap::advance(qint64 from, qint64 to, WrapState& st, Marks marks) const
{
    const int columns = m_columns;
    m_buffer.forEachSpan(from, to, [&](const RecvBuffer::Span& span) {
        qsizetype i = 0;
        if (span.latin1) {
            // Every ASCII unit but CR and LF takes one cell: runs between
            // line breaks are arithmetic, marks inside them too.
            while (i < span.size) {
                qsizetype j = i;
                while (j < span.size && span.latin1[j] != '\r' && span.latin1[j] != '\n')
                    ++j;
                if (j > i) {
                    if (st.col > columns) {   // a wide unit overflowed a narrow row
                        if constexpr (Marks::kRecords) {
                            if ((span.offset + i) % kMarkStep == 0)
                                marks(span.offset + i, st);
                        }
                        wrapStep(st, char16_t(static_cast<unsigned char>(span.latin1[i])), 1, columns);
                        ++i;
                    }
                    if constexpr (Marks::kRecords) {
                        const qint64 runStart = span.offset + i;
                        qint64 mark = (runStart + kMarkStep - 1) / kMarkStep * kMarkStep;
                        for (; mark < span.offset + j; mark += kMarkStep)
                            marks(mark, afterNarrowRun(st, mark - runStart, columns));
                    }
                    st = afterNarrowRun(st, j - i, columns);
                }
                if (j < span.size) {
                    if constexpr (Marks::kRecords) {
                        if ((span.offset + j) % kMarkStep == 0)
                            marks(span.offset + j, st);
                    }
                    wrapStep(st, char16_t(span.latin1[j]), 0, columns);
                    ++j;
                }
                i = j;
            }
            return true;
        }
        for (; i < span.size; ++i) {
            const char16_t c = span.utf16[i];
            if constexpr (Marks::kRecords) {
                if ((span.offset + i) % kMarkStep == 0)
                    marks(span.offset + i, st);
            }
            wrapStep(st, c, c == u'\r' || c == u'\n' ? 0 : m_widths.cells(c), columns);
        }
        return true;
    });
}

RecvWrap::Position RecvWrap::positionOf(qint64 offset) const
{
    offset = std::clamp(offset, m_topOffset, m_endOffset);
    Position p{m_topOffset, m_top};
    const qint64 index = std::min(offset / kMarkStep - m_firstMark, qint64(m_marks.size()) - 1);
    if (index >= 0) {
        p.offset = markOffset(std::size_t(index));
        p.state = m_marks[std::size_t(index)];
    }
    advance(p.offset, offset, p.state, NoMarks{});
    p.offset = offset;
    return p;
}

RecvWrap::Position RecvWrap::rowStart(qint64 row) const
{
    row = std::clamp(row, firstRow(), lastRow());
    if (row == firstRow())
        return Position{m_topOffset, m_top};
    // The last mark in a row before `row`; the row begins within a step of it.
    const auto after = std::partition_point(m_marks.begin(), m_marks.end(),
                                            [row](const WrapState& s) { return s.row < row; });
    Position from{m_topOffset, m_top};
    if (after != m_marks.begin()) {
        const std::size_t index = std::size_t(after - m_marks.begin()) - 1;
        from = Position{markOffset(index), m_marks[index]};
    }
    Position found{m_endOffset, m_end};
    visit(from, [&](const Cell& cell, bool startsRow, const WrapState& before) {
        if (!startsRow || cell.row != row)
            return cell.row <= row;
        found = Position{cell.offset, WrapState{row, 0, before.col == 0 && before.afterCR}};
        return false;
    });
    return found;
}

qint64 RecvWrap::rowOf(qint64 offset) const
{
    if (offset >= m_endOffset)
        return lastRow();
    const Position p = positionOf(offset);
    qint64 row = p.state.row;
    visit(p, [&](const Cell& cell, bool, const WrapState&) {
        row = cell.row;
        return false;
    });
    return row;
}

qint64 RecvWrap::offsetAt(qint64 row, double column) const
{
    if (row < firstRow())
        return m_topOffset;
    if (row > lastRow())
        return m_endOffset;
    qint64 result = m_endOffset;
    visit(rowStart(row), [&](const Cell& cell, bool, const WrapState&) {
        if (cell.cells == 0 && !cell.lineBreak)
            return true;   // the low half of a surrogate pair is no caret position
        if (cell.row > row || cell.lineBreak || column < cell.col + cell.cells / 2.0) {
            result = cell.offset;
            return false;
        }
        return true;
    });
    return result;
}

} // namespace quillon
