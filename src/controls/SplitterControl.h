// A thin bar that the user drags with the left mouse button to move the
// boundary between neighbouring controls. While the button is held a
// tracking mark follows the mouse inside an allowed range; on release the bar
// moves onto the mark and tells its owner how far it went. The owner moves the
// neighbours (ResizeNeighbourHeight adjusts one edge of one of them).
//
// Positions are pixels. The tracking position is in screen coordinates, the
// allowed range in the parent's client coordinates.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace quillon {

struct NMHDR {
    QWidget* hwndFrom = nullptr;
    std::uintptr_t idFrom = 0;
    unsigned code = 0;
};

// The end-of-drag notification: nDelta is the drop position minus the drag
// start along the moving axis, positive to the right or downwards.
struct NMSPLITTER {
    NMHDR hdr;
    int nDelta = 0;
};

// The first private notification code plus one.
constexpr unsigned SPLN_DRAGGED = 0x401;

class CSplitterControl : public QWidget {
    Q_OBJECT

public:
    enum Orientation { SPLIT_VERTICAL = 1, SPLIT_HORIZONTAL = 2 };
    enum Edge { SPLIT_EDGE_BOTTOM = 3, SPLIT_EDGE_TOP = 4 };
    static constexpr int kThickness = 5;

    // Constructed without a window; Create makes it a child of its owner.
    CSplitterControl();
    ~CSplitterControl() override;

    // A bar narrower than it is tall is vertical and moves along x; any other
    // (a square too) is horizontal and moves along y. It takes the rectangle's
    // position and length and is kThickness pixels thick. `rect` is in the
    // parent's client coordinates. The range starts empty, at the centre line.
    void Create(const QRect& rect, QWidget* pParent, int nID);

    // The centre line may be dragged nBefore pixels up (left) and nAfter down
    // (right) of nRef; a negative nRef means the current centre line. The range
    // stays where it is set, whatever moves the bar later.
    void SetDragRange(int nBefore, int nAfter, int nRef = -1);

    // Moves the bar along its axis so that its centre line lies at pt (parent
    // client coordinates).
    void CentreOn(const QPoint& pt);

    // Moves one horizontal edge of pWnd: SPLIT_EDGE_BOTTOM by +nDelta,
    // SPLIT_EDGE_TOP by -nDelta (a positive nDelta grows the window either way).
    static void ResizeNeighbourHeight(QWidget* pWnd, int nDelta, int nEdge);

    int orientation() const { return m_nOrientation; }
    bool isDragging() const { return m_bDragging; }
    int minPos() const { return m_nMinPos; }
    int maxPos() const { return m_nMaxPos; }
    // The tracking mark while a drag is in progress; hidden or null otherwise.
    const QWidget* trackMark() const { return m_wndTrackMark; }

signals:
    // Sent to the owner at the end of every completed drag, synchronously:
    // the owner's reaction runs before the mouse is released.
    void dragged(const NMSPLITTER& nm);

protected:
    // Shows the tracking mark at ptTrack (screen coordinates): two 1-pixel
    // lines 2 pixels apart, as long as the bar, the position itself between them.
    virtual void DrawTrackMark(const QPoint& ptTrack);
    void EraseTrackMark();

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int centreLine(const QRect& rect) const;
    int along(const QPoint& pt) const;
    void CancelDrag();

    bool m_bDragging = false;
    int m_nOrientation = 0;
    QPoint m_ptTrack;
    int m_nMinPos = -1;
    int m_nMaxPos = -1;
    int m_nDragStart = 0;
    int m_nID = 0;
    QPointer<QWidget> m_wndTrackMark;
};

} // namespace quillon
