#include "CRecvView.h"

#include "EditCommands.h"
#include "RecvScrollBar.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QtMath>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quillon {
namespace {

// A monospaced font whose CJK characters are twice as wide as Latin ones
// (installed by the scripts as fonts-wqy-microhei).
const QString kFontFamily = QStringLiteral("WenQuanYi Micro Hei Mono");
constexpr int kMarginX = 2;
// A double click selects at most this far either way.
constexpr qint64 kWordReach = 256;

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
bool isWordUnit(char16_t c)
{
    return c == u'_' || QChar(c).isLetterOrNumber() || QChar::isSurrogate(c);
}

} // namespace

CRecvView::CRecvView(QWidget* parent)
    : QAbstractScrollArea(parent), m_wrap(m_buffer, m_widths)
{
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBar = new RecvScrollBar;
    setVerticalScrollBar(m_scrollBar);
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
    const QFontMetricsF metrics(font());
    m_glyphs.setFont(font());
    m_cellWidth = m_glyphs.cellWidth();
    m_lineHeight = std::max(1, qCeil(metrics.lineSpacing()));
    m_ascent = metrics.ascent();
    m_advances.clear();
    relayout();
}

void CRecvView::relayout()
{
    const QScrollBar* bar = verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum();
    const qint64 topOffset = m_wrap.rowStart(firstVisibleRow()).offset;
    const int columns = std::max(1, int((viewport()->width() - 2 * kMarginX) / m_cellWidth));
    m_wrap.setColumns(columns);
    updateScrollBar();
    if (atEnd)
        scrollToEnd();
    else
        verticalScrollBar()->setValue(int(std::min<qint64>(INT_MAX, m_wrap.rowOf(topOffset) - m_wrap.firstRow())));
    viewport()->update();
}

void CRecvView::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = visibleRows();
    const qint64 maxValue = std::max<qint64>(0, m_wrap.rowCount() - page);
    bar->setRange(0, int(std::min<qint64>(maxValue, INT_MAX)));
    bar->setPageStep(page);
    bar->setSingleStep(1);
}

void CRecvView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

qint64 CRecvView::firstVisibleRow() const
{
    return m_wrap.firstRow() + verticalScrollBar()->value();
}

int CRecvView::visibleRows() const
{
    return std::max(1, viewport()->height() / m_lineHeight);
}

void CRecvView::appendText(const QString& text)
{
    if (text.isEmpty())
        return;
    const qint64 firstBefore = firstVisibleRow();
    // The row the new text continues: the first that changes.
    const qint64 changedFrom = m_wrap.lastRow();
    m_buffer.append(text);
    m_wrap.extend();
    bool dropped = false;
    if (m_buffer.size() > kMaxTextLength) {
        qint64 cut = m_buffer.end() - kMaxTextLength;
        if (QChar::isLowSurrogate(m_buffer.at(cut)))
            ++cut;
        m_wrap.dropBefore(cut);
        m_buffer.dropBefore(cut);
        m_anchor = std::max(m_anchor, cut);
        m_cursor = std::max(m_cursor, cut);
        dropped = true;
    }
    // As the platform's edit control did for every append, the view goes to
    // the end.
    m_appending = true;
    m_scrollBar->setStreaming(true);
    updateScrollBar();
    scrollToEnd();
    m_scrollBar->setStreaming(false);
    m_appending = false;
    if (dropped) {
        viewport()->update();
        return;
    }
    // The rows that stay in sight move up in the window's own image and are
    // not painted again; only the changed and the new rows are. The repaint
    // comes with the window's next frame, shared by every append until then.
    const qint64 first = firstVisibleRow();
    if (first - firstBefore > visibleRows() || first < firstBefore) {
        viewport()->update();
        return;
    }
    if (first > firstBefore)
        viewport()->scroll(0, -int(first - firstBefore) * m_lineHeight);
    const int top = int(std::max(changedFrom, first) - first) * m_lineHeight;
    viewport()->update(QRect(0, top, viewport()->width(), viewport()->height() - top));
}

void CRecvView::clearText()
{
    m_buffer.clear();
    m_wrap.reset();
    m_anchor = m_cursor = 0;
    updateScrollBar();
    viewport()->update();
}

QString CRecvView::toPlainText() const
{
    return m_buffer.text(m_buffer.begin(), m_buffer.end());
}

void CRecvView::setSelection(qsizetype start, qsizetype end)
{
    m_anchor = m_buffer.begin() + std::clamp<qint64>(start, 0, m_buffer.size());
    m_cursor = m_buffer.begin() + std::clamp<qint64>(end, 0, m_buffer.size());
    viewport()->update();
}

qsizetype CRecvView::selectionStart() const
{
    return qsizetype(std::min(m_anchor, m_cursor) - m_buffer.begin());
}

qsizetype CRecvView::selectionEnd() const
{
    return qsizetype(std::max(m_anchor, m_cursor) - m_buffer.begin());
}

QString CRecvView::selectedText() const
{
    return m_buffer.text(std::min(m_anchor, m_cursor), std::max(m_anchor, m_cursor));
}

void CRecvView::selectAll()
{
    m_anchor = m_buffer.begin();
    m_cursor = m_buffer.end();
    viewport()->update();
}

void CRecvView::copy()
{
    if (m_anchor != m_cursor)
        QGuiApplication::clipboard()->setText(selectedText());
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
    st.hasSelection = m_anchor != m_cursor;
    st.clipboardHasText = clipboardHasText();
    st.textEmpty = m_buffer.size() == 0;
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
    const qint64 row = firstVisibleRow() + qFloor(qreal(pos.y()) / m_lineHeight);
    return m_wrap.offsetAt(row, (pos.x() - kMarginX) / m_cellWidth);
}

void CRecvView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    const qint64 offset = offsetAtPoint(event->position().toPoint());
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = offset;
    m_cursor = offset;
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
    m_cursor = offsetAtPoint(pos);
    viewport()->update();
    event->accept();
}

void CRecvView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        copySelectionToPrimary();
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
    selectWordAt(offsetAtPoint(event->position().toPoint()));
    copySelectionToPrimary();
    event->accept();
}

void CRecvView::selectWordAt(qint64 offset)
{
    if (offset >= m_buffer.end())
        return;
    qint64 from = offset;
    qint64 to = offset + 1;
    if (isWordUnit(m_buffer.at(offset))) {
        const qint64 lowest = std::max(m_buffer.begin(), offset - kWordReach);
        const qint64 highest = std::min(m_buffer.end(), offset + kWordReach);
        while (from > lowest && isWordUnit(m_buffer.at(from - 1)))
            --from;
        while (to < highest && isWordUnit(m_buffer.at(to)))
            ++to;
    }
    m_anchor = from;
    m_cursor = to;
    viewport()->update();
}

void CRecvView::copySelectionToPrimary()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && m_anchor != m_cursor)
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void CRecvView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int columns = std::max(1, int((viewport()->width() - 2 * kMarginX) / m_cellWidth));
    if (columns != m_wrap.columns()) {
        relayout();
        return;
    }
    const bool atEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    updateScrollBar();
    if (atEnd)
        scrollToEnd();
}

void CRecvView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applyFont();
}

void CRecvView::scrollContentsBy(int, int dy)
{
    // dy counts rows. An append handles its own scrolling.
    if (m_appending)
        return;
    if (std::abs(dy) < visibleRows())
        viewport()->scroll(0, dy * m_lineHeight);
    else
        viewport()->update();
}

qreal CRecvView::advanceOf(const QString& glyph)
{
    auto it = m_advances.constFind(glyph);
    if (it == m_advances.constEnd())
        it = m_advances.insert(glyph, QFontMetricsF(font()).horizontalAdvance(glyph));
    return *it;
}

void CRecvView::paintEvent(QPaintEvent* event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    painter.fillRect(area, palette().color(QPalette::Base));
    painter.setFont(font());
    // Only the rows the paint reaches: after a scroll, the few new ones.
    const qint64 first = firstVisibleRow();
    paintCells(painter, first + std::max(0, area.top()) / m_lineHeight,
               first + std::max(0, area.bottom()) / m_lineHeight);
}

void CRecvView::paintCells(QPainter& painter, qint64 fromRow, qint64 toRow)
{
    const qint64 first = firstVisibleRow();
    const qint64 selFrom = std::min(m_anchor, m_cursor);
    const qint64 selTo = std::max(m_anchor, m_cursor);
    m_drawn.clear();
    m_wrap.forEachCell(fromRow, toRow, [&](const RecvWrap::Cell& cell) {
        if (!cell.lineBreak)
            m_drawn.push_back(DrawnCell{cell.row, cell.col, cell.cells, cell.unit,
                                        cell.offset >= selFrom && cell.offset < selTo});
    });

    const auto xOf = [this](int col) { return kMarginX + col * m_cellWidth; };
    const auto yOf = [this, first](qint64 row) { return int(row - first) * m_lineHeight; };

    // Selection: one rectangle per run of selected cells in a row.
    const QColor highlight = palette().color(QPalette::Highlight);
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

    // Text: every glyph that CellGlyphs finds goes into one glyph run per
    // colour and font, placed in its cells, so a paint does no text layout
    // at all. The rest (characters no font of CellGlyphs has, surrogate
    // pairs) are drawn one by one, control characters as a box.
    const QColor colors[2] = {palette().color(QPalette::Text), palette().color(QPalette::HighlightedText)};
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
