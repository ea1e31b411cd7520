#include "CRecvView.h"

#include "EditCommands.h"
#include "RecvFindBar.h"
#include "RecvScrollBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include <QLineEdit>

#include <algorithm>
#include <limits>

namespace quillon {
namespace {

// A monospaced font whose CJK characters are twice as wide as Latin ones
// (installed by the scripts as fonts-wqy-microhei).
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei Mono");

// Units of text counted for a find at a time: a few milliseconds of the
// window thread, which shows what the workers read in between.
constexpr qint64 kFindSlice = qint64(4) << 20;

} // namespace

CRecvView::CRecvView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBar(new RecvScrollBar);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f = font();
    f.setFamily(kFontFamily);
    f.setStyleHint(QFont::TypeWriter);
    f.setKerning(false);
    setFont(f);
    applyFont();

    m_findBar = new RecvFindBar(this);
    connect(m_findBar, &RecvFindBar::queryChanged, this, &CRecvView::findQueryChanged);
    connect(m_findBar, &RecvFindBar::next, this, &CRecvView::findNext);
    connect(m_findBar, &RecvFindBar::previous, this, &CRecvView::findPrevious);
    connect(m_findBar, &RecvFindBar::closeRequested, this, &CRecvView::closeFind);
    m_findCounting.setInterval(0);
    connect(&m_findCounting, &QTimer::timeout, this, &CRecvView::countMatches);
}

void CRecvView::applyFont()
{
    m_painter.setFont(font());
    relayout();
}

void CRecvView::relayout()
{
    const bool atEnd = m_scroller.atEnd();
    const qint64 topOffset = m_store.wrap().rowStart(m_scroller.firstVisibleRow()).offset;
    m_store.setColumns(m_painter.columnsIn(viewport()->width()));
    m_scroller.keepInSight(atEnd, topOffset);
}

void CRecvView::appendText(const QString& text)
{
    if (text.isEmpty())
        return;
    const bool hold = findHoldsView();
    const qint64 topOffset = m_store.wrap().rowStart(m_scroller.firstVisibleRow()).offset;
    const qint64 firstBefore = m_scroller.firstVisibleRow();
    const RecvStore::Appended appended = m_store.append(text);
    if (appended.dropped)
        m_selection.keepWithin();
    if (m_find.length() > 0) {
        if (appended.dropped) {
            m_find.dropped();
            if (m_findCurrent < m_store.begin())
                m_findCurrent = -1;
        }
        // The matches follow the text at the pace it is shown; a count in
        // parts reaches the new end by itself.
        if (!m_findCounting.isActive())
            m_find.countSome(std::numeric_limits<qint64>::max());
        showFindCount();
    }
    if (hold && m_findCurrent >= 0)
        m_scroller.keepInSight(false, topOffset);
    else
        m_scroller.followAppend(firstBefore, appended.changedFrom, appended.dropped);
}

void CRecvView::clearText()
{
    m_store.clear();
    m_selection.clear();
    m_find.dropped();
    m_findCurrent = -1;
    if (m_find.length() > 0)
        showFindCount();
    m_scroller.updateRange();
    viewport()->update();
}

bool CRecvView::atLineStart() const
{
    if (m_store.size() == 0)
        return true;
    const char16_t last = m_store.at(m_store.end() - 1);
    return last == u'\r' || last == u'\n';
}

void CRecvView::setHexDisplay(bool hex)
{
    if (m_hexDisplay == hex)
        return;
    m_hexDisplay = hex;
    // A query of hex digits means something else now.
    if (findOpen())
        findQueryChanged(m_findBar->field()->text());
}

bool CRecvView::findOpen() const
{
    return !m_findBar->isHidden();
}

void CRecvView::openFind()
{
    const bool wasOpen = findOpen();
    m_findBar->open();
    placeFindBar();
    if (!wasOpen && !m_findBar->field()->text().isEmpty())
        findQueryChanged(m_findBar->field()->text());
}

void CRecvView::closeFind()
{
    if (!findOpen())
        return;
    m_findCounting.stop();
    m_find.setQuery(QString(), false);
    m_findCurrent = -1;
    m_findFrom = -1;
    const bool hadFocus = m_findBar->isAncestorOf(QApplication::focusWidget());
    m_findBar->hide();
    placeFindBar();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void CRecvView::placeFindBar()
{
    const int height = findOpen() ? m_findBar->height() : 0;
    if (viewportMargins().bottom() != height)
        setViewportMargins(0, 0, 0, height);
    if (findOpen()) {
        const QRect view = viewport()->geometry();
        m_findBar->setGeometry(view.left(), view.bottom() + 1, view.width(), height);
    }
}

void CRecvView::findQueryChanged(const QString& query)
{
    m_find.setQuery(query, m_hexDisplay);
    // Typing on keeps the match in hand if it still matches.
    m_findFrom = m_findCurrent >= 0 ? m_findCurrent
                                    : m_store.wrap().rowStart(m_scroller.firstVisibleRow()).offset;
    m_findCurrent = -1;
    countMatches();
    viewport()->update();
}

void CRecvView::countMatches()
{
    if (!m_find.countSome(kFindSlice)) {
        m_findCounting.start();
        showFindCount();
        return;
    }
    m_findCounting.stop();
    if (m_findFrom >= 0) {
        const qint64 from = std::exchange(m_findFrom, -1);
        if (const std::optional<qint64> match = m_find.next(from))
            goToMatch(*match);
    }
    showFindCount();
    viewport()->update();
}

void CRecvView::findNext()
{
    if (m_find.length() == 0)
        return;
    const qint64 from = m_findCurrent >= 0 ? m_findCurrent + 1
                                           : m_store.wrap().rowStart(m_scroller.firstVisibleRow()).offset;
    if (const std::optional<qint64> match = m_find.next(from))
        goToMatch(*match);
}

void CRecvView::findPrevious()
{
    if (m_find.length() == 0)
        return;
    const qint64 before = m_findCurrent >= 0 ? m_findCurrent
                                             : m_store.wrap().rowStart(m_scroller.firstVisibleRow()).offset;
    if (const std::optional<qint64> match = m_find.previous(before))
        goToMatch(*match);
}

void CRecvView::goToMatch(qint64 match)
{
    m_findCurrent = match;
    const qint64 row = m_store.wrap().rowOf(match);
    const qint64 first = m_scroller.firstVisibleRow();
    const int rows = m_scroller.visibleRows();
    if (row < first || row >= first + rows) {
        QScrollBar* bar = verticalScrollBar();
        const qint64 value = row - m_store.wrap().firstRow() - rows / 2;
        bar->setValue(int(std::clamp<qint64>(value, 0, bar->maximum())));
    }
    showFindCount();
    viewport()->update();
}

bool CRecvView::findHoldsView() const
{
    return findOpen() && m_findCurrent >= 0 && !m_scroller.atEnd();
}

qsizetype CRecvView::findCurrent() const
{
    return m_findCurrent >= 0 ? qsizetype(m_findCurrent - m_store.begin()) : -1;
}

QString CRecvView::findCount() const
{
    if (m_find.length() == 0)
        return {};
    if (!m_find.counted())
        return QStringLiteral("…");
    if (m_find.total() == 0)
        return QStringLiteral("0/0");
    const QString number = m_findCurrent >= 0 ? QString::number(m_find.numberOf(m_findCurrent)) : QStringLiteral("-");
    return number + u'/' + QString::number(m_find.total());
}

void CRecvView::showFindCount()
{
    m_findBar->setCount(findCount());
}

QString CRecvView::toPlainText() const
{
    return m_store.text(m_store.begin(), m_store.end());
}

void CRecvView::setSelection(qsizetype start, qsizetype end)
{
    m_selection.set(start, end);
    viewport()->update();
}

qsizetype CRecvView::selectionStart() const
{
    return m_selection.start();
}

qsizetype CRecvView::selectionEnd() const
{
    return m_selection.end();
}

QString CRecvView::selectedText() const
{
    return m_selection.text();
}

void CRecvView::selectAll()
{
    m_selection.selectAll();
    viewport()->update();
}

void CRecvView::copy()
{
    m_selection.copy();
}

bool CRecvView::OnCommand(int command)
{
    switch (command) {
    case EditCommand::Copy:
        copy();
        return true;
    case EditCommand::SelectAll:
        selectAll();
        return true;
    case EditCommand::Undo:
    case EditCommand::Cut:
    case EditCommand::Paste:
    case EditCommand::Clear:
    case EditCommand::PasteDec:
    case EditCommand::PasteHex:
        return true;   // read-only: nothing to change
    case RecvCommand::Stamps:
        m_choices.stamps = !m_choices.stamps;
        emit stampsToggled(m_choices.stamps);
        return true;
    case RecvCommand::Pause:
        m_choices.paused = !m_choices.paused;
        emit pauseToggled(m_choices.paused);
        return true;
    case RecvCommand::Find:
        openFind();
        return true;
    case RecvCommand::ShowSent:
        m_choices.showSent = !m_choices.showSent;
        emit conversationCommand(command);
        return true;
    case RecvCommand::Frames:
        m_choices.frames = !m_choices.frames;
        emit conversationCommand(command);
        return true;
    case RecvCommand::FrameSettings:
    case RecvCommand::AutoReply:
        emit conversationCommand(command);
        return true;
    case RecvCommand::Plot:
        emit plotRequested();
        return true;
    case RecvCommand::EncodingGbk:
    case RecvCommand::EncodingUtf8: {
        const TextEncoding encoding = command == RecvCommand::EncodingUtf8 ? TextEncoding::Utf8 : TextEncoding::Gbk;
        if (encoding != m_choices.encoding) {
            m_choices.encoding = encoding;
            emit encodingChosen(encoding);
        }
        return true;
    }
    default:
        return false;
    }
}

EditMenuState CRecvView::menuState() const
{
    EditMenuState st;
    st.canUndo = false;
    st.readOnly = true;
    st.hasSelection = !m_selection.isEmpty();
    st.clipboardHasText = clipboardHasText();
    st.textEmpty = m_store.size() == 0;
    st.wholeTextSelected = selectionStart() == 0 && selectionEnd() == textLength();
    return st;
}

QMenu* CRecvView::createContextMenu()
{
    QMenu* menu = createEditContextMenu(menuState(), this);
    addRecvViewItems(menu, m_choices);
    return menu;
}

void CRecvView::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    if (const int command = execContextMenu(createContextMenu(), event->globalPos()))
        OnCommand(command);
}

void CRecvView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* bar = verticalScrollBar();
    if (event->matches(QKeySequence::Copy))
        copy();
    else if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::MoveToStartOfDocument))
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
    else if (event->matches(QKeySequence::MoveToEndOfDocument))
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
    else if (event->matches(QKeySequence::Find))
        openFind();
    else if (event->key() == Qt::Key_Escape && findOpen())
        closeFind();
    else {
        QAbstractScrollArea::keyPressEvent(event);   // page and arrow keys scroll
        return;
    }
    event->accept();
}

qint64 CRecvView::offsetAtPoint(const QPoint& pos) const
{
    const qint64 row = m_scroller.firstVisibleRow() + qFloor(qreal(pos.y()) / m_painter.lineHeight());
    return m_store.wrap().offsetAt(row, (pos.x() - RecvPainter::kMarginX) / m_painter.cellWidth());
}

void CRecvView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_selection.press(offsetAtPoint(event->position().toPoint()), event->modifiers().testFlag(Qt::ShiftModifier));
    m_dragging = true;
    viewport()->update();
    event->accept();
}

void CRecvView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    QPoint pos = event->position().toPoint();
    QScrollBar* bar = verticalScrollBar();
    if (pos.y() < 0)
        bar->setValue(bar->value() - 1);
    else if (pos.y() >= viewport()->height())
        bar->setValue(bar->value() + 1);
    pos.setY(std::clamp(pos.y(), 0, viewport()->height() - 1));
    m_selection.dragTo(offsetAtPoint(pos));
    viewport()->update();
    event->accept();
}

void CRecvView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        m_selection.copyToPrimary();
        event->accept();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void CRecvView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseDoubleClickEvent(event);
        return;
    }
    m_selection.selectWordAt(offsetAtPoint(event->position().toPoint()));
    viewport()->update();
    m_selection.copyToPrimary();
    event->accept();
}

void CRecvView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    placeFindBar();
    if (m_painter.columnsIn(viewport()->width()) != m_store.wrap().columns()) {
        relayout();
        return;
    }
    const bool atEnd = m_scroller.atEnd();
    m_scroller.updateRange();
    if (atEnd)
        m_scroller.toEnd();
}

void CRecvView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFont();
}

void CRecvView::scrollContentsBy(int, int dy)
{
    // dy counts rows.
    m_scroller.scrolledBy(dy);
}

void CRecvView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    // Only the rows the paint reaches: after a scroll, the few new ones.
    const qint64 first = m_scroller.firstVisibleRow();
    const int lineHeight = m_painter.lineHeight();
    const qint64 fromRow = first + std::max(0, area.top()) / lineHeight;
    const qint64 toRow = first + std::max(0, area.bottom()) / lineHeight;
    m_marks.starts.clear();
    m_marks.length = m_find.length();
    m_marks.current = m_findCurrent;
    if (m_find.length() > 0) {
        const RecvWrap& wrap = m_store.wrap();
        const qint64 to = toRow < wrap.lastRow() ? wrap.rowStart(toRow + 1).offset : m_store.end();
        m_find.forEachMatch(wrap.rowStart(fromRow).offset, to, [this](qint64 start) { m_marks.starts.push_back(start); });
    }
    m_painter.paint(painter, palette(), m_store.wrap(), m_selection, m_marks, first, fromRow, toRow);
}

} // namespace quillon
