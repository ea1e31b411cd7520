#pragma once
// Limits a window's repaints to one a frame.
//
// The toolkit repaints a window's dirty controls each time its event loop has
// handled the events waiting: once per request while a worker streams them
// (a counter field and the receive area's scroll bar change with every read).
// At thousands of reads a second that is thousands of repaints nobody can
// see, and they cost more than the reads. The pacer holds back a repaint that
// comes less than a frame after the last one and does it when the frame is
// over, so everything dirty by then is painted together. Nothing is lost: the
// toolkit asks for no further repaint until the held one has run.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace quillon {

class PaintPacer : public QObject {
public:
    static constexpr int kFrameMs = 16;
    // Only a repaint that comes sooner than this after the last is held.
    // Requests that come a frame apart (the receive worker shows its reads
    // once a frame) reach the window thread a few milliseconds early or late
    // as the scheduler wakes it; holding those for the rest of a frame would
    // cost a timer wake-up each and show nothing sooner.
    static constexpr int kShortestGapMs = kFrameMs - 4;

    // Paces `window`, a top-level widget; the pacer must not outlive it.
    explicit PaintPacer(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintHeld();

    QWidget& m_window;
    QElapsedTimer m_sinceLast;
    QTimer m_held;
    bool m_replaying = false;
};

}  // namespace quillon
