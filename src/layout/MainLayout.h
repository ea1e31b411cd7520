// The main window's resizing: the layout rectangles captured at start-up, the
// anchored moves on every size change, the minimum frame size, and the
// splitter bar between the receive and send areas with the moves of its
// neighbours when it is dragged.
#pragma once

#include "AnchorTable.h"
#include "SplitterControl.h"

#include <QObject>

class QWidget;

namespace quillon {

class MainLayout : public QObject {
    Q_OBJECT

public:
    // `window` is the main window built from template 102; the layout follows
    // its size from CaptureLayout on.
    explicit MainLayout(QWidget& window);

    // Records the client rectangle and the ten controls' rectangles while the
    // controls are still where the template put them.
    void CaptureLayout();
    // Creates the bar 1017 over the hidden placeholder 1015; its centre line
    // may then go 400 pixels up and 120 down from there, for good.
    void CreateSplitter();

    // The size handler: every row of the anchoring table, from the layout
    // rectangles and the new client size. A resize therefore also undoes
    // earlier drags of the bar.
    void OnSize(int cx, int cy);
    // Keeps the frame at least kMinFrameSize, whatever frame the window
    // manager draws.
    void OnGetMinMaxInfo();
    // The bar moved nDelta pixels down (up if negative): the receive area's
    // bottom and the tops of the send area and the send button follow it.
    void OnSplitterDragged(int nDelta);

    LayoutRects m_rc;
    CSplitterControl m_wndSplitter;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
};

}  // namespace quillon
