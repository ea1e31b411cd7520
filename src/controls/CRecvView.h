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
// page 936 (CellWidths), so a device's columns line up by bytes; a byte that
// UTF-8 did not decode is drawn as that byte in a box.
//
// Below the shared items its context menu has its own (RecvViewMenu.h): time
// stamps, pause and the encoding are the window's to carry out, which the
// view reports (stampsToggled, pauseToggled, encodingChosen) and shows
// ticked; find is the view's own. Its find bar (RecvFindBar, Ctrl+F) sits at
// its foot, the rows above it: every match in sight is marked and the
// current one apart, found over the view's own text (RecvFind) as the query
// is typed, and counted in parts between the window's other work. While a
// match is current and the view is not at the end, new text leaves the view
// where it is.
#pragma once

#include "EditContextMenu.h"
#include "RecvFind.h"
#include "RecvPainter.h"
#include "RecvScroller.h"
#include "RecvSelection.h"
#include "RecvStore.h"
#include "RecvViewMenu.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>

namespace quillon {

class RecvFindBar;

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
    // Whether the text is empty or ends with a line break.
    bool atLineStart() const;

    // The choices of the context menu, as it shows them ticked: the user's,
    // each reported as it is made. They hold for the session.
    const RecvViewChoices& choices() const { return m_choices; }
    // Whether received text is shown as hex byte text now: a query of hex
    // digits is then found as hex byte text.
    void setHexDisplay(bool hex);

    // Find, for the menu, Ctrl+F and tests.
    void openFind();
    void closeFind();
    bool findOpen() const;
    RecvFindBar* findBar() const { return m_findBar; }
    void findNext();
    void findPrevious();
    // The current match as a position in the text as it is now (-1: none),
    // and what the bar says of it ("3/37").
    qsizetype findCurrent() const;
    QString findCount() const;
    // Every match that is counted has been; for tests.
    bool findCounted() const { return m_find.counted(); }

signals:
    void stampsToggled(bool on);
    void pauseToggled(bool paused);
    void encodingChosen(TextEncoding encoding);
    // A conversation item was chosen (RecvCommand::ShowSent and ::Frames
    // after their tick changed in choices()).
    void conversationCommand(int command);
    // "绘图...": the plot window is asked for.
    void plotRequested();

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
    void placeFindBar();
    // The query changed: find it from the current match, or the top row.
    void findQueryChanged(const QString& query);
    // Counts a part of the matches; once all are, the match waiting to be
    // chosen is, and the bar says so.
    void countMatches();
    void goToMatch(qint64 match);
    void showFindCount();
    // The find bar is open and a match the user went to is to stay in sight.
    bool findHoldsView() const;

    RecvStore m_store;
    RecvPainter m_painter;
    RecvSelection m_selection{m_store};
    RecvScroller m_scroller{*this, m_store.wrap(), m_painter};
    bool m_dragging = false;

    RecvViewChoices m_choices;
    bool m_hexDisplay = false;
    RecvFind m_find{m_store.buffer()};
    RecvFindBar* m_findBar = nullptr;
    // Counts the matches in parts while the window goes on with its work.
    QTimer m_findCounting;
    // The current match (absolute offset), -1 for none; where the first match
    // of a new query is looked for once counting ends (-1: nothing waits).
    qint64 m_findCurrent = -1;
    qint64 m_findFrom = -1;
    RecvMarks m_marks;   // reused by every paint
};

} // namespace quillon
