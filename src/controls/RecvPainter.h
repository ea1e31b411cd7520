// How the receive view draws its rows, and the font measures everything else
// follows: the cell width and row height the scrolling and the mouse use.
// Text goes into fixed cells, one per byte a character has in code page 936
// (CellWidths), so a paint does no text layout at all: every glyph that
// CellGlyphs finds, in the view's font or a fallback that draws what it
// leaves blank, is placed in one glyph run per colour and font; the rest
// (surrogate pairs, characters no font there has) are drawn one by one,
// control characters as a box.
#pragma once

#include "CellGlyphs.h"
#include "RecvWrap.h"

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPalette>
#include <QString>

#include <vector>

class QPainter;

namespace quillon {

class RecvSelection;

// The matches of a find in the rows painted: where each starts (in order),
// their length, and the current one, which is drawn apart from the rest.
struct RecvMarks {
    std::vector<qint64> starts;
    qsizetype length = 0;
    qint64 current = -1;
};

class RecvPainter {
public:
    // Left and right of the rows.
    static constexpr int kMarginX = 2;

    // Measures `font`; the view's font from now on.
    void setFont(const QFont& font);
    qreal cellWidth() const { return m_cellWidth; }
    int lineHeight() const { return m_lineHeight; }
    // Whole cells in a row `width` pixels wide (at least 1).
    int columnsIn(int width) const;

    // Paints rows [fromRow, toRow] (absolute row numbers) of `wrap`, row
    // `firstRow` at the top, the matches of a find marked and selected units
    // highlighted over them.
    void paint(QPainter& painter, const QPalette& palette, const RecvWrap& wrap, const RecvSelection& selection,
               const RecvMarks& marks, qint64 firstRow, qint64 fromRow, qint64 toRow);

    // The grounds of a match and of the current match.
    static const QColor kMatch;
    static const QColor kCurrentMatch;

private:
    enum Mark : unsigned char { kNoMark, kMatched, kCurrent };
    struct DrawnCell {
        qint64 row;
        int col;
        int cells;
        char16_t unit;
        bool selected;
        Mark mark;
    };
    // Fills one rectangle per run of cells in a row for which `ground`
    // gives a colour.
    template <class Ground>
    void fillRuns(QPainter& painter, Ground&& ground);
    qreal advanceOf(const QString& glyph);

    QFont m_font;
    qreal m_cellWidth = 8;
    int m_lineHeight = 16;
    qreal m_ascent = 12;
    std::vector<DrawnCell> m_drawn;   // reused by every paint
    qint64 m_paintTop = 0;            // the row at the top of the paint in hand
    QHash<QString, qreal> m_advances;
    CellGlyphs m_glyphs;
    struct GlyphRun {
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };
    // Per colour (plain, selected) and font of m_glyphs; reused by every paint.
    std::vector<GlyphRun> m_runs;
};

} // namespace quillon
