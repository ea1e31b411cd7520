/*
 * Filters a window's UpdateRequest events so that close ones merge. eventFilter either lets a
 * request through or swallows it and starts m_held; paintHeld then sends a new request, with
 * m_replaying set so that the filter passes it on. Both ways restart m_sinceLast.
 */
#include "PaintPacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace quillon {

PaintPacer::PaintPacer(QWidget& window) : m_window(window) {
    m_held.setSingleShot(true);
    m_held.setTimerType(Qt::PreciseTimer);
    connect(&m_held, &QTimer::timeout, this, &PaintPacer::paintHeld);
    m_window.installEventFilter(this);
}

bool PaintPacer::eventFilter(QObject* watched, QEvent* event) {
    // UpdateRequest is the toolkit's "repaint what is dirty" for the window.
    if (watched != &m_window || event->type() != QEvent::UpdateRequest || m_replaying) return false;
    if (m_held.isActive()) return true;
    // Before the first repaint the clock is invalid; a whole frame is assumed, so that request
    // passes at once.
    const qint64 since = m_sinceLast.isValid() ? m_sinceLast.elapsed() : kFrameMs;
    if (since >= kShortestGapMs) {
        m_sinceLast.start();
        return false;
    }
    // With 5 ms gone the timer runs for 11 ms.
    m_held.start(static_cast<int>(kFrameMs - since));
    return true;
}

void PaintPacer::paintHeld() {
    m_sinceLast.start();
    m_replaying = true;
    QEvent request(QEvent::UpdateRequest);
    // sendEvent returns after the window has handled the request, so m_replaying covers just this
    // one.
    QCoreApplication::sendEvent(&m_window, &request);
    m_replaying = false;
}

}  // namespace quillon
