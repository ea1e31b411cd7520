// How the receive view draws its rows, and the font measures everything else
// follows: the cell width and row height the scrolling and the mouse use, and
// how many cells a character takes (RecvStore's measure). Text goes into
// fixed cells, so a paint does no text layout at all: every glyph the font
// has is placed in one glyph run per colour; the rest (characters from
// fallback fonts, surrogate pairs) are drawn one by one, control characters
// as a box.
#pragma once

#include "CellWidths.h"
#include "RecvWrap.h"

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QRawFont>
#include <QString>

#include <vector>

class QPainter;

namespace quillon {

class RecvSelection;

class RecvPainter {
public:
    // Left and right of the rows.
    static constexpr int kMarginX = 2;

    // Measures `font`; the view's font from now on.
    void setFont(const QFont& font);
    // Cells a character takes in this font: CJK characters are wider than
    // a cell and take two.
    CellWidths::Measure measure() const;

    qreal cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }
    // Whole cells in a row `width` pixels wide (at least 1).
    int columnsIn(int width) const;

    // Paints rows [fromRow, toRow] (absolute row numbers) of `wrap`, row
    // `firstRow` at the top, selected units highlighted.
    void paint(QPainter& painter, const QPalette& palette, const RecvWrap& wrap, const RecvSelection& selection,
               qint64 firstRow, qint64 fromRow, qint64 toRow);

private:
    struct DrawnCell {
        qint64 row;
        int col;
        int cells;
        char16_t unit;
        bool selected;
    };
    // The font's glyph for a BMP unit and where it sits in its cells; glyph 0
    // when the font lacks it (drawn through font fallback instead).
    struct Glyph {
        quint32 index = 0;
        float offset = 0;
        bool known = false;
    };
    const Glyph& glyphOf(char16_t unit, int cells);
    qreal advanceOf(const QString& glyph);

    QFont m_font;
    qreal m_cellWidth = 8;
    int m_lineHeight = 16;
    qreal m_ascent = 12;
    std::vector<DrawnCell> m_drawn;   // reused by every paint
    QHash<QString, qreal> m_advances;
    QRawFont m_rawFont;
    std::vector<Glyph> m_glyphs;   // by BMP unit, filled as units are drawn
    QList<quint32> m_runGlyphs[2];   // plain, selected; reused by every paint
    QList<QPointF> m_runPositions[2];
};

} // namespace quillon
