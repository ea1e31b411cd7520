// The receive area (control 1001): a read-only text view built for text that
// only grows. It keeps its content in a RecvBuffer and paints only the rows in
// sight, so an append costs the same however much is shown (an edit control
// lays out a whole paragraph again on every append, and the hex display is
// one paragraph that never ends).
//
// What a user sees is a read-only edit control: long lines wrap at the
// view's width (a copy gives them back unbroken), CR LF, a lone CR and a lone
// LF end lines, control characters show as a box, the view follows the end as
// text arrives, text is selected with the mouse, Ctrl+C copies, Ctrl+A selects
// all, and the context menu is the send area's with everything that would
// change the text greyed. Only the newest kMaxTextLength characters are kept.
// Every character is drawn (CellGlyphs), in one cell per byte it has in code
// page 936 (CellWidths), so a device's columns line up by bytes.
#pragma once

#include "CellGlyphs.h"
#include "CellWidths.h"
#include "EditContextMenu.h"
#include "RecvBuffer.h"
#include "RecvWrap.h"

#include <QAbstractScrollArea>
#include <QGlyphRun>
#include <QHash>
#include <QString>

#include <vector>

namespace quillon {

class CRecvView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // UTF-16 units kept; older text drops off the top (the receive file keeps
    // everything). Hex and ASCII text take one byte a character here.
    static constexpr qint64 kMaxTextLength = qint64(64) << 20;

    explicit CRecvView(QWidget* parent = nullptr);

    // Appends at the end and scrolls to it: the rows still in sight move,
    // the changed and new rows are painted with the window's next repaint.
    void appendText(const QString& text);
    qsizetype textLength() const { return qsizetype(m_buffer.size()); }
    void clearText();
    QString toPlainText() const;

    // The context menu's commands (EditCommands.h): copy and select all act,
    // the commands that would change the text do nothing; false for others.
    bool OnCommand(int command);
    QMenu* createContextMenu();

    // Selection in character positions of the text as it is now.
    void setSelection(qsizetype start, qsizetype end);
    qsizetype selectionStart() const;
    qsizetype selectionEnd() const;
    QString selectedText() const;
    void selectAll();
    void copy();

    // Layout, for the owner and tests: cells per row, rows in all.
    int columns() const { return m_wrap.columns(); }
    qint64 rowCount() const { return m_wrap.rowCount(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct DrawnCell {
        qint64 row;
        int col;
        int cells;
        char16_t unit;
        bool selected;
    };

    void applyFont();
    void relayout();
    void updateScrollBar();
    void scrollToEnd();
    qint64 firstVisibleRow() const;
    int visibleRows() const;
    qint64 offsetAtPoint(const QPoint& pos) const;
    EditMenuState menuState() const;
    void selectWordAt(qint64 offset);
    void copySelectionToPrimary();
    // Paints rows [fromRow, toRow] (absolute row numbers) of those in sight.
    void paintCells(class QPainter& painter, qint64 fromRow, qint64 toRow);
    qreal advanceOf(const QString& glyph);

    class RecvScrollBar* m_scrollBar = nullptr;   // the vertical one, owned by the area
    RecvBuffer m_buffer;
    CellWidths m_widths;
    RecvWrap m_wrap;
    qint64 m_anchor = 0;   // absolute offsets (RecvBuffer)
    qint64 m_cursor = 0;
    bool m_dragging = false;
    bool m_appending = false;
    qreal m_cellWidth = 8;
    int m_lineHeight = 16;
    qreal m_ascent = 12;
    std::vector<DrawnCell> m_drawn;   // reused by every paint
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
