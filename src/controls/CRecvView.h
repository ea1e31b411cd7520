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
//
// The view is the widget and its events; each concern is a part of its own:
// the text with its wrap (RecvStore), the drawing and the font's measures
// (RecvPainter), the selection and its copies (RecvSelection), and the
// scrolling (RecvScroller). When it shows new text is the window's decision
// (DisplayScheduler): every append is shown with the next repaint.
// Every character is drawn (CellGlyphs), in one cell per byte it has in code
// page 936 (CellWidths), so a device's columns line up by bytes.
#pragma once

#include "EditContextMenu.h"
#include "RecvPainter.h"
#include "RecvScroller.h"
#include "RecvSelection.h"
#include "RecvStore.h"

#include <QAbstractScrollArea>
#include <QString>

namespace quillon {

class CRecvView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // UTF-16 units kept; older text drops off the top.
    static constexpr qint64 kMaxTextLength = RecvStore::kMaxTextLength;

    explicit CRecvView(QWidget* parent = nullptr);

    // Appends at the end and scrolls to it: the rows still in sight move,
    // the changed and new rows are painted with the window's next repaint.
    void appendText(const QString& text);
    qsizetype textLength() const { return qsizetype(m_store.size()); }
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
    int columns() const { return m_store.wrap().columns(); }
    qint64 rowCount() const { return m_store.wrap().rowCount(); }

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
    void applyFont();
    void relayout();
    qint64 offsetAtPoint(const QPoint& pos) const;
    EditMenuState menuState() const;

    RecvStore m_store;
    RecvPainter m_painter;
    RecvSelection m_selection{m_store};
    RecvScroller m_scroller{*this, m_store.wrap(), m_painter};
    bool m_dragging = false;
};

} // namespace quillon
