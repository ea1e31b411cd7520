#include "RecvPainter.h"

#include "RecvSelection.h"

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
    m_cellWidth = std::max<qreal>(1, metrics.horizontalAdvance(u'0'));
    m_lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    m_ascent = metrics.ascent();
    m_advances.clear();
    m_rawFont = QRawFont::fromFont(font);
    m_glyphs.assign(0x10000, Glyph{});
}

CellWidths::Measure RecvPainter::measure() const
{
    const QFontMetricsF metrics(m_font);
    const qreal wideFrom = m_cellWidth * 1.25;
    return [metrics, wideFrom](char16_t c) { return metrics.horizontalAdvance(QChar(c)) > wideFrom ? 2 : 1; };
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

void RecvPainter::paint(QPainter& painter, const QPalette& palette, const RecvWrap& wrap,
                        const RecvSelection& selection, qint64 firstRow, qint64 fromRow, qint64 toRow)
{
    painter.setFont(m_font);
    m_drawn.clear();
    wrap.forEachCell(fromRow, toRow, [&](const RecvWrap::Cell& cell) {
        if (!cell.lineBreak)
            m_drawn.push_back(DrawnCell{cell.row, cell.col, cell.cells, cell.unit, selection.contains(cell.offset)});
    });

    const auto xOf = [this](int col) { return kMarginX + col * m_cellWidth; };
    const auto yOf = [this, firstRow](qint64 row) { return int(row - firstRow) * m_lineHeight; };

    // Selection: one rectangle per run of selected cells in a row.
    const QColor highlight = palette.color(QPalette::Highlight);
    for (std::size_t i = 0; i < m_drawn.size();) {
        if (!m_drawn[i].selected) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < m_drawn.size() && m_drawn[j].selected && m_drawn[j].row == m_drawn[i].row)
            ++j;
        const DrawnCell& end = m_drawn[j - 1];
        painter.fillRect(QRectF(xOf(m_drawn[i].col), yOf(m_drawn[i].row),
                                (end.col + end.cells - m_drawn[i].col) * m_cellWidth, m_lineHeight),
                         highlight);
        i = j;
    }

    const QColor colors[2] = {palette.color(QPalette::Text), palette.color(QPalette::HighlightedText)};
    for (int k = 0; k < 2; ++k) {
        m_runGlyphs[k].clear();
        m_runPositions[k].clear();
    }
    for (std::size_t i = 0; i < m_drawn.size(); ++i) {
        const DrawnCell& cell = m_drawn[i];
        if (cell.cells == 0 || cell.unit == u' ' || cell.unit == 0x3000)
            continue;   // the low half of a surrogate pair, or a blank
        const qreal x = xOf(cell.col);
        const int y = yOf(cell.row);
        const int k = cell.selected ? 1 : 0;
        if (isControl(cell.unit)) {
            painter.setPen(colors[k]);
            painter.drawRect(QRectF(x + 1.5, y + 2.5, m_cellWidth - 3, m_lineHeight - 5));
            continue;
        }
        if (!QChar::isSurrogate(cell.unit)) {
            const Glyph& glyph = glyphOf(cell.unit, cell.cells);
            if (glyph.index != 0) {
                m_runGlyphs[k].append(glyph.index);
                m_runPositions[k].append(QPointF(x + glyph.offset, y + m_ascent));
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
        if (m_runGlyphs[k].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(m_rawFont);
        run.setGlyphIndexes(m_runGlyphs[k]);
        run.setPositions(m_runPositions[k]);
        painter.setPen(colors[k]);
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

const RecvPainter::Glyph& RecvPainter::glyphOf(char16_t unit, int cells)
{
    Glyph& glyph = m_glyphs[unit];
    if (!glyph.known) {
        glyph.known = true;
        const QChar c(unit);
        if (m_rawFont.isValid() && m_rawFont.supportsCharacter(c)) {
            const QList<quint32> indexes = m_rawFont.glyphIndexesForString(QString(c));
            if (!indexes.isEmpty() && indexes.front() != 0) {
                glyph.index = indexes.front();
                const qreal advance = m_rawFont.advancesForGlyphIndexes(indexes).value(0).x();
                glyph.offset = float((cells * m_cellWidth - advance) / 2);
            }
        }
    }
    return glyph;
}

} // namespace quillon
