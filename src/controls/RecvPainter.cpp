#include "RecvPainter.h"

#include "RawByteBox.h"
#include "RecvSelection.h"
#include "text/AreaBytes.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>

namespace quillon {
namespace {

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

} // namespace

void RecvPainter::setFont(const QFont& font)
{
    m_font = font;
    const QFontMetricsF metrics(font);
    m_glyphs.setFont(font);
    m_cellWidth = m_glyphs.cellWidth();
    m_lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    m_ascent = metrics.ascent();
    m_advances.clear();
}

int RecvPainter::columnsIn(int width) const
{
    return std::max(1, int((width - 2 * kMarginX) / m_cellWidth));
}

qreal RecvPainter::advanceOf(const QString& glyph)
{
    auto it = m_advances.constFind(glyph);
    if (it == m_advances.constEnd())
        it = m_advances.insert(glyph, QFontMetricsF(m_font).horizontalAdvance(glyph));
    return *it;
}

const QColor RecvPainter::kMatch(255, 226, 120);
const QColor RecvPainter::kCurrentMatch(255, 150, 40);

template <class Ground>
void RecvPainter::fillRuns(QPainter& painter, Ground&& ground)
{
    for (std::size_t i = 0; i < m_drawn.size();) {
        const QColor* colour = ground(m_drawn[i]);
        if (!colour) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < m_drawn.size() && m_drawn[j].row == m_drawn[i].row && ground(m_drawn[j]) == colour)
            ++j;
        const DrawnCell& end = m_drawn[j - 1];
        painter.fillRect(QRectF(kMarginX + m_drawn[i].col * m_cellWidth, int(m_drawn[i].row - m_paintTop) * m_lineHeight,
                                (end.col + end.cells - m_drawn[i].col) * m_cellWidth, m_lineHeight),
                         *colour);
        i = j;
    }
}

void RecvPainter::paint(QPainter& painter, const QPalette& palette, const RecvWrap& wrap,
                        const RecvSelection& selection, const RecvMarks& marks, qint64 firstRow, qint64 fromRow,
                        qint64 toRow)
{
    painter.setFont(m_font);
    m_drawn.clear();
    m_paintTop = firstRow;
    auto match = marks.starts.begin();
    wrap.forEachCell(fromRow, toRow, [&](const RecvWrap::Cell& cell) {
        if (cell.lineBreak)
            return;
        // The matches come in order, as the cells do.
        while (match != marks.starts.end() && *match + marks.length <= cell.offset)
            ++match;
        Mark mark = kNoMark;
        if (match != marks.starts.end() && *match <= cell.offset)
            mark = *match == marks.current ? kCurrent : kMatched;
        m_drawn.push_back(
            DrawnCell{cell.row, cell.col, cell.cells, cell.unit, selection.contains(cell.offset), mark});
    });

    const auto xOf = [this](int col) { return kMarginX + col * m_cellWidth; };
    const auto yOf = [this, firstRow](qint64 row) { return int(row - firstRow) * m_lineHeight; };

    // The matches, then the selection over them: one rectangle per run of
    // cells in a row.
    fillRuns(painter, [](const DrawnCell& cell) -> const QColor* {
        return cell.mark == kCurrent ? &kCurrentMatch : cell.mark == kMatched ? &kMatch : nullptr;
    });
    const QColor highlight = palette.color(QPalette::Highlight);
    fillRuns(painter, [&highlight](const DrawnCell& cell) { return cell.selected ? &highlight : nullptr; });

    // Text: every glyph that CellGlyphs finds goes into one glyph run per
    // colour and font, placed in its cells, so a paint does no text layout
    // at all. The rest (characters no font of CellGlyphs has, surrogate
    // pairs) are drawn one by one, control characters as a box.
    const QColor colors[2] = {palette.color(QPalette::Text), palette.color(QPalette::HighlightedText)};
    const int fonts = m_glyphs.fontCount();
    m_runs.resize(std::size_t(2 * fonts));
    for (GlyphRun& run : m_runs) {
        run.glyphs.clear();
        run.positions.clear();
    }
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        const DrawnCell& cell = m_drawn[i];
        if (cell.cells == 0 || cell.unit == u' ' || cell.unit == 0x3000)
            continue;   // the low half of a surrogate pair, or a blank
        const qreal x = xOf(cell.col);
        const int y = yOf(cell.row);
        const int k = cell.selected ? 1 : 0;
        if (isRawByteChar(cell.unit)) {
            // A byte the encoding did not decode, drawn as that byte.
            drawRawByteBox(painter, QRectF(x, y, cell.cells * m_cellWidth, m_lineHeight), rawByteOf(cell.unit),
                           palette, cell.selected);
            continue;
        }
        if (isControl(cell.unit)) {
            painter.setPen(colors[k]);
            painter.drawRect(QRectF(x + 1.5, y + 2.5, m_cellWidth - 3, m_lineHeight - 5));
            continue;
        }
        if (!QChar::isSurrogate(cell.unit)) {
            const CellGlyphs::Glyph& glyph = m_glyphs.glyphOf(cell.unit, cell.cells);
            if (glyph.font != CellGlyphs::Glyph::kAsText) {
                GlyphRun& run = m_runs[std::size_t(k * fonts + glyph.font)];
                run.glyphs.append(glyph.index);
                run.positions.append(QPointF(x + glyph.offset, y + m_ascent));
                continue;
            }
        }
        QString text(QChar(cell.unit));
        if (QChar::isHighSurrogate(cell.unit) && i + 1 < m_drawn.size()
            && QChar::isLowSurrogate(m_drawn[i + 1].unit))
            text.append(QChar(m_drawn[i + 1].unit));
        painter.setPen(colors[k]);
        painter.drawText(QPointF(x + (cell.cells * m_cellWidth - advanceOf(text)) / 2, y + m_ascent), text);
    }
    for (int k = 0; k < 2; ++k) {
        for (int f = 0; f < fonts; ++f) {
            const GlyphRun& cells = m_runs[std::size_t(k * fonts + f)];
            if (cells.glyphs.isEmpty())
                continue;
            QGlyphRun run;
            run.setRawFont(m_glyphs.font(f));
            run.setGlyphIndexes(cells.glyphs);
            run.setPositions(cells.positions);
            painter.setPen(colors[k]);
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }
}

} // namespace quillon
