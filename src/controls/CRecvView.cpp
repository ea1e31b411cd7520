#include "CRecvView.h"

#include "EditCommands.h"
#include "RecvScrollBar.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>

namespace quillon {
namespace {

// A monospaced font whose CJK characters are twice as wide as Latin ones
// (installed by the scripts as fonts-wqy-microhei).
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei Mono");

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
    const qint64 firstBefore = m_scroller.firstVisibleRow();
    const RecvStore::Appended appended = m_store.append(text);
    if (appended.dropped)
        m_selection.keepWithin();
    m_scroller.followAppend(firstBefore, appended.changedFrom, appended.dropped);
}

void CRecvView::clearText()
{
    m_store.clear();
    m_selection.clear();
    m_scroller.updateRange();
    viewport()->update();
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
    return createEditContextMenu(menuState(), this);
}

void CRecvView::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    if (const int command = execEditContextMenu(menuState(), this, event->globalPos()))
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
    m_painter.paint(painter, palette(), m_store.wrap(), m_selection, first,
                    first + std::max(0, area.top()) / lineHeight, first + std::max(0, area.bottom()) / lineHeight);
}

} // namespace quillon
