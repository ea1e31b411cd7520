// The anchored layout of the main window as plain arithmetic: which edges of
// which control follow the window's right and bottom edges when its size
// changes. Nothing here touches a widget.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

#include <array>

namespace quillon {

// The client rectangle and the rectangles of the ten controls that move, in
// pixels in the main window's client coordinates, as the template placed them.
// Captured once at start-up and read-only afterwards.
struct LayoutRects {
    QRect m_rcInitClient;
    QRect m_rcInitRecv;
    QRect m_rcInitSend;
    QRect m_rcInitSendBtn;
    QRect m_rcInitSendCount;
    QRect m_rcInitRecvCount;
    QRect m_rcInitResetAll;
    QRect m_rcInitResetRecv;
    QRect m_rcInitResetSend;
    QRect m_rcInitSplitter;
    QRect m_rcInitStatus;
};

// A control and its layout rectangle.
struct LayoutSlot {
    int id;
    QRect LayoutRects::*rect;
};

// The controls whose rectangles are captured, in capture order. The splitter
// bar's rectangle comes from its hidden placeholder.
const std::array<LayoutSlot, 10>& captureOrder();

// The edges of a layout rectangle that follow the window; the other edges of
// the control stay wherever they currently are.
enum AnchorEdge : unsigned {
    kLeftFollows = 1u << 0,
    kTopFollows = 1u << 1,
    kRightFollows = 1u << 2,
    kBottomFollows = 1u << 3,
};

struct AnchorRow {
    LayoutSlot control;
    unsigned follows;  // AnchorEdge bits
};

// The rows in the order they are applied.
const std::array<AnchorRow, 10>& anchorTable();

// `current` with every following edge replaced by the same edge of `initial`
// shifted by dx (left, right) or dy (top, bottom). dx and dy are the change of
// the client size since the capture.
QRect anchoredRect(const QRect& current, const QRect& initial, unsigned follows, int dx, int dy);

// The main window's frame is never smaller than this, in pixels whatever the
// screen resolution.
constexpr QSize kMinFrameSize(629, 730);

// The client size that keeps the frame at kMinFrameSize; toolkits bound the
// client area, window managers draw the frame around it.
QSize minimumClientSize(const QMargins& frame);

}  // namespace quillon
