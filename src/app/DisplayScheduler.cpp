#include "DisplayScheduler.h"

#include <utility>

namespace quillon {

DisplayScheduler::DisplayScheduler(WindowCalls& calls, std::function<void()> show)
    : m_calls(calls), m_show(std::move(show)) {
    m_timer.setSingleShot(true);
    // A coarse timer may fire up to a twentieth early, before the receive
    // worker has read for the turn.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &DisplayScheduler::turn);
}

DisplayPace::Clock::time_point DisplayScheduler::changed() {
    DisplayChange change;
    {
        std::lock_guard lock(m_mutex);
        change = displayChanged(m_pace, DisplayPace::Clock::now());
    }
    if (change.showNow) m_calls.post([this] { turn(); });
    return change.readBy;
}

void DisplayScheduler::full() {
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        post = displayFull(m_pace);
    }
    if (post) m_calls.post([this] { turn(); });
}

void DisplayScheduler::stop() {
    m_stopped = true;
    m_timer.stop();
}

void DisplayScheduler::turn() {
    if (m_stopped) return;
    DisplayTurn step;
    DisplayPace::Clock::time_point now;
    {
        std::lock_guard lock(m_mutex);
        now = DisplayPace::Clock::now();
        step = displayTurn(m_pace, now);
    }
    if (step.again) {
        using std::chrono::ceil;
        using std::chrono::milliseconds;
        m_timer.start(static_cast<int>(ceil<milliseconds>(step.nextTurn - now).count()));
    }
    // After the lock: a change reported while the window shows comes with
    // the next turn.
    if (step.show) m_show();
}

}  // namespace quillon
