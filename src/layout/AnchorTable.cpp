#include "AnchorTable.h"

#include "Resource.h"

#include <algorithm>

namespace quillon {

const std::array<LayoutSlot, 10>& captureOrder() {
    static const std::array<LayoutSlot, 10> order{{
        {IDC_EDIT_RECV, &LayoutRects::m_rcInitRecv},
        {IDC_EDIT_SEND, &LayoutRects::m_rcInitSend},
        {IDC_BTN_SEND, &LayoutRects::m_rcInitSendBtn},
        {IDC_EDIT_SEND_COUNT, &LayoutRects::m_rcInitSendCount},
        {IDC_EDIT_RECV_COUNT, &LayoutRects::m_rcInitRecvCount},
        {IDC_LINK_RESET_ALL, &LayoutRects::m_rcInitResetAll},
        {IDC_LINK_RESET_RECV, &LayoutRects::m_rcInitResetRecv},
        {IDC_LINK_RESET_SEND, &LayoutRects::m_rcInitResetSend},
        {IDC_SPLITTER_FRAME, &LayoutRects::m_rcInitSplitter},
        {IDC_EDIT_STATUS, &LayoutRects::m_rcInitStatus},
    }};
    return order;
}

const std::array<AnchorRow, 10>& anchorTable() {
    // The receive area grows with the window; the send area, the counter row
    // and the bottom line keep their distance from the bottom edge; the send
    // button keeps its distance from the bottom-right corner. The left-hand
    // column is not in the table: it stays where the template put it.
    constexpr unsigned kFollowsBottomEdge = kTopFollows | kBottomFollows;
    constexpr unsigned kGrowsAlongBottom = kTopFollows | kRightFollows | kBottomFollows;
    static const std::array<AnchorRow, 10> table{{
        {{IDC_EDIT_RECV, &LayoutRects::m_rcInitRecv}, kRightFollows | kBottomFollows},
        {{IDC_EDIT_SEND, &LayoutRects::m_rcInitSend}, kGrowsAlongBottom},
        {{IDC_BTN_SEND, &LayoutRects::m_rcInitSendBtn}, kLeftFollows | kGrowsAlongBottom},
        {{IDC_EDIT_SEND_COUNT, &LayoutRects::m_rcInitSendCount}, kFollowsBottomEdge},
        {{IDC_EDIT_RECV_COUNT, &LayoutRects::m_rcInitRecvCount}, kFollowsBottomEdge},
        {{IDC_LINK_RESET_ALL, &LayoutRects::m_rcInitResetAll}, kFollowsBottomEdge},
        {{IDC_LINK_RESET_RECV, &LayoutRects::m_rcInitResetRecv}, kFollowsBottomEdge},
        {{IDC_LINK_RESET_SEND, &LayoutRects::m_rcInitResetSend}, kFollowsBottomEdge},
        {{IDC_SPLITTER, &LayoutRects::m_rcInitSplitter}, kGrowsAlongBottom},
        {{IDC_EDIT_STATUS, &LayoutRects::m_rcInitStatus}, kGrowsAlongBottom},
    }};
    return table;
}

QRect anchoredRect(const QRect& current, const QRect& initial, unsigned follows, int dx, int dy) {
    // Right and bottom move with the same shift as left and top, so the
    // toolkit's inclusive edges give the same sizes as exclusive ones.
    QRect r = current;
    if (follows & kLeftFollows) r.setLeft(initial.left() + dx);
    if (follows & kTopFollows) r.setTop(initial.top() + dy);
    if (follows & kRightFollows) r.setRight(initial.right() + dx);
    if (follows & kBottomFollows) r.setBottom(initial.bottom() + dy);
    return r;
}

QSize minimumClientSize(const QMargins& frame) {
    // While a window manager reparents the window into its frame, Qt's xcb
    // platform can report the frame as negative margins about the window's
    // own size; taken as they come they would set a minimum of twice the
    // window, and the window would grow to it. A frame is never negative.
    const auto side = [](int margin) { return std::max(0, margin); };
    return QSize(std::max(0, kMinFrameSize.width() - side(frame.left()) - side(frame.right())),
                 std::max(0, kMinFrameSize.height() - side(frame.top()) - side(frame.bottom())));
}

}  // namespace quillon
