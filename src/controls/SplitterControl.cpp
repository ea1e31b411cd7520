#include "SplitterControl.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quillon {
namespace {

const QColor kTrackPen(200, 200, 200);
const QColor kBarBrush(200, 220, 220);

// The tracking mark floats over the window's controls. Its middle row is left
// unpainted, so what lies at the position itself shows through, and the two
// lines invert what they cover (NOT XOR with the pen): a light mark on a dark
// area and a grey one on white, as an inverting pen on the screen would draw.
class TrackMark : public QWidget {
public:
    TrackMark(QWidget* parent, bool horizontal)
        : QWidget(parent)
        , m_bHorizontal(horizontal)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
        p.setPen(QPen(kTrackPen, 1));
        if (m_bHorizontal) {
            p.drawLine(0, 0, width() - 1, 0);
            p.drawLine(0, 2, width() - 1, 2);
        } else {
            p.drawLine(0, 0, 0, height() - 1);
            p.drawLine(2, 0, 2, height() - 1);
        }
    }

private:
    bool m_bHorizontal;
};

} // namespace

CSplitterControl::CSplitterControl() = default;

CSplitterControl::~CSplitterControl()
{
    // The mark belongs to the window, which may outlive the bar.
    delete m_wndTrackMark;
}

void CSplitterControl::Create(const QRect& rect, QWidget* pParent, int nID)
{
    QRect r = rect;
    if (r.width() < r.height()) {
        m_nOrientation = SPLIT_VERTICAL;
        r.setWidth(kThickness);
    } else {
        m_nOrientation = SPLIT_HORIZONTAL;
        r.setHeight(kThickness);
    }
    m_nID = nID;
    setParent(pParent);
    setObjectName(QString::number(nID));
    setGeometry(r);
    // The size cursor shows whenever the mouse is over the bar, not only
    // while it is being dragged.
    setCursor(m_nOrientation == SPLIT_VERTICAL ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    // Moves without a button held, too: one that finds the button up ends a
    // drag whose button-up went elsewhere.
    setMouseTracking(true);
    show();

    m_nMinPos = m_nMaxPos = centreLine(geometry());
}

int CSplitterControl::centreLine(const QRect& rect) const
{
    // Edges as the platform counts them: right and bottom one past the last
    // pixel, so an even thickness puts the line below (right of) the middle.
    return m_nOrientation == SPLIT_VERTICAL ? rect.left() + rect.width() / 2 : rect.top() + rect.height() / 2;
}

int CSplitterControl::along(const QPoint& pt) const
{
    return m_nOrientation == SPLIT_VERTICAL ? pt.x() : pt.y();
}

void CSplitterControl::SetDragRange(int nBefore, int nAfter, int nRef)
{
    if (nRef < 0)
        nRef = centreLine(geometry());
    m_nMinPos = nRef - nBefore;
    m_nMaxPos = nRef + nAfter;
}

void CSplitterControl::CentreOn(const QPoint& pt)
{
    if (!parentWidget())
        return;
    const QRect r = geometry();
    const int right = r.left() + r.width();
    const int bottom = r.top() + r.height();
    if (m_nOrientation == SPLIT_VERTICAL)
        move(r.topLeft() + QPoint(pt.x() - (r.left() + right) / 2, 0));
    else
        move(r.topLeft() + QPoint(0, pt.y() - (r.top() + bottom) / 2));
}

void CSplitterControl::ResizeNeighbourHeight(QWidget* pWnd, int nDelta, int nEdge)
{
    if (!pWnd || !pWnd->parentWidget())
        return;
    QRect r = pWnd->geometry();
    if (nEdge == SPLIT_EDGE_BOTTOM)
        r.setBottom(r.bottom() + nDelta);
    else if (nEdge == SPLIT_EDGE_TOP)
        r.setTop(r.top() - nDelta);
    pWnd->setGeometry(r);
}

void CSplitterControl::DrawTrackMark(const QPoint& ptTrack)
{
    QWidget* window = this->window();
    if (window == this)
        return;
    const bool horizontal = m_nOrientation != SPLIT_VERTICAL;
    if (!m_wndTrackMark)
        m_wndTrackMark = new TrackMark(window, horizontal);
    const QRect bar(mapTo(window, QPoint(0, 0)), size());
    const QPoint at = window->mapFromGlobal(ptTrack);
    m_wndTrackMark->setGeometry(horizontal ? QRect(bar.left(), at.y() - 1, bar.width(), 3)
                                           : QRect(at.x() - 1, bar.top(), 3, bar.height()));
    m_wndTrackMark->raise();
    m_wndTrackMark->show();
}

void CSplitterControl::EraseTrackMark()
{
    if (m_wndTrackMark)
        m_wndTrackMark->hide();
}

void CSplitterControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QRect r = rect();
    // A raised 1-pixel frame: light above and to the left, shadow below and
    // to the right.
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    r.adjust(1, 1, -1, -1);
    if (r.isEmpty())
        return;
    p.setPen(QPen(kTrackPen, 1));
    p.setBrush(kBarBrush);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

void CSplitterControl::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The toolkit keeps sending the mouse to the bar until the button is up.
    m_bDragging = true;
    const int centre = centreLine(QRect(mapToGlobal(QPoint(0, 0)), size()));
    if (m_nOrientation == SPLIT_VERTICAL)
        m_ptTrack.setX(centre);
    else
        m_ptTrack.setY(centre);
    m_nDragStart = centre;
    DrawTrackMark(m_ptTrack);
}

void CSplitterControl::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bDragging) {
        if (!(event->buttons() & Qt::LeftButton)) {
            // The button came up where the bar did not see it.
            CancelDrag();
        } else {
            QWidget* parent = parentWidget();
            QPoint pt = parent ? mapToParent(event->position().toPoint()) : event->position().toPoint();
            // Minimum first, then maximum: an inverted range ends at its maximum.
            int& axis = m_nOrientation == SPLIT_VERTICAL ? pt.rx() : pt.ry();
            if (axis < m_nMinPos)
                axis = m_nMinPos;
            if (axis > m_nMaxPos)
                axis = m_nMaxPos;
            m_ptTrack = parent ? parent->mapToGlobal(pt) : mapToGlobal(pt);
            DrawTrackMark(m_ptTrack);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CSplitterControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bDragging && event->button() == Qt::LeftButton) {
        EraseTrackMark();
        // The drop position is the last clamped tracking position, not where
        // the button came up.
        m_bDragging = false;
        if (QWidget* owner = parentWidget()) {
            CentreOn(owner->mapFromGlobal(m_ptTrack));
            NMSPLITTER nm;
            nm.hdr.hwndFrom = this;
            nm.hdr.idFrom = static_cast<std::uintptr_t>(m_nID);
            nm.hdr.code = SPLN_DRAGGED;
            nm.nDelta = along(m_ptTrack) - m_nDragStart;
            emit dragged(nm);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// Losing the mouse to another window (a modal box that pops up, a switch to
// another window) ends the drag as if it had never begun: the mark goes, the
// bar stays and the owner hears nothing. Waiting for a button-up that may
// never come would leave the mark on the screen.
void CSplitterControl::CancelDrag()
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    EraseTrackMark();
}

bool CSplitterControl::event(QEvent* event)
{
    // The window passes its deactivation on to its children.
    if (event->type() == QEvent::WindowDeactivate)
        CancelDrag();
    return QWidget::event(event);
}

void CSplitterControl::hideEvent(QHideEvent* event)
{
    CancelDrag();
    QWidget::hideEvent(event);
}

} // namespace quillon
