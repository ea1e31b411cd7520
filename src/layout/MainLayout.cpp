#include "MainLayout.h"

#include "DialogBuilder.h"
#include "Resource.h"

#include <QEvent>
#include <QResizeEvent>
#include <QWidget>
#include <QWindow>

namespace quillon {

MainLayout::MainLayout(QWidget& window) : m_window(window) {}

void MainLayout::CaptureLayout() {
    m_rc.m_rcInitClient = m_window.rect();
    for (const LayoutSlot& slot : captureOrder())
        if (const QWidget* control = dlgItem(&m_window, slot.id)) m_rc.*slot.rect = control->geometry();
    m_window.installEventFilter(this);
}

void MainLayout::CreateSplitter() {
    const QWidget* placeholder = dlgItem(&m_window, IDC_SPLITTER_FRAME);
    if (!placeholder) return;
    m_wndSplitter.Create(placeholder->geometry(), &m_window, IDC_SPLITTER);
    m_wndSplitter.SetDragRange(400, 120);
    connect(&m_wndSplitter, &CSplitterControl::dragged, this, [this](const NMSPLITTER& nm) {
        if (nm.hdr.idFrom == IDC_SPLITTER) OnSplitterDragged(nm.nDelta);
    });
}

void MainLayout::OnSize(int cx, int cy) {
    const int dx = cx - m_rc.m_rcInitClient.width();
    const int dy = cy - m_rc.m_rcInitClient.height();
    for (const AnchorRow& row : anchorTable()) {
        QWidget* control = dlgItem(&m_window, row.control.id);
        if (!control) continue;
        control->setGeometry(anchoredRect(control->geometry(), m_rc.*row.control.rect, row.follows, dx, dy));
        control->update();
    }
}

void MainLayout::OnGetMinMaxInfo() {
    // The frame is known once the window manager has framed the window; until
    // then it counts as none.
    const QWindow* handle = m_window.windowHandle();
    m_window.setMinimumSize(minimumClientSize(handle ? handle->frameMargins() : QMargins()));
}

void MainLayout::OnSplitterDragged(int nDelta) {
    CSplitterControl::ResizeNeighbourHeight(dlgItem(&m_window, IDC_EDIT_RECV), nDelta,
                                            CSplitterControl::SPLIT_EDGE_BOTTOM);
    CSplitterControl::ResizeNeighbourHeight(dlgItem(&m_window, IDC_EDIT_SEND), -nDelta,
                                            CSplitterControl::SPLIT_EDGE_TOP);
    CSplitterControl::ResizeNeighbourHeight(dlgItem(&m_window, IDC_BTN_SEND), -nDelta,
                                            CSplitterControl::SPLIT_EDGE_TOP);
    m_window.repaint();
}

bool MainLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window) return false;
    switch (event->type()) {
    case QEvent::Resize: {
        const auto* resize = static_cast<QResizeEvent*>(event);
        // The toolkit reports the size a hidden window was given when it is
        // first shown; at the captured size nothing has changed yet, and the
        // bar keeps the thickness it was created with until the first real
        // size change.
        const bool firstShowAtCapturedSize =
            !resize->oldSize().isValid() && resize->size() == m_rc.m_rcInitClient.size();
        if (!firstShowAtCapturedSize) OnSize(resize->size().width(), resize->size().height());
        OnGetMinMaxInfo();
        break;
    }
    case QEvent::Show:
    case QEvent::Move:
        OnGetMinMaxInfo();
        break;
    default:
        break;
    }
    return false;
}

}  // namespace quillon
