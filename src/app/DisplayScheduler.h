#pragma once
// The one place that decides when the window shows what the workers have
// read (DisplayPace.h has the rule): the receive area with its scroll bar and
// both counter fields are shown by `show`, and by nothing else, so none of
// them paces itself.
//
// A change is reported from any thread; the first after a quiet spell posts
// a show through WindowCalls (so it is dropped once the window refuses
// requests), later ones only mark that there is something to show, which
// the window's own timer takes on its next turn. The timer runs only while
// changes keep coming: an idle window has none running.
//
// Thread safety: changed() from any thread; the rest belongs to the window
// thread. After stop() nothing is shown, so the window may go. `show` runs on the window thread, never under the scheduler's lock.
#include "DisplayPace.h"
#include "WindowCalls.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <mutex>

namespace quillon {

class DisplayScheduler : public QObject {
public:
    DisplayScheduler(WindowCalls& calls, std::function<void()> show);

    // Something the window shows changed. Returns the latest a reader should
    // look for more to have it shown with the next show it can make.
    DisplayPace::Clock::time_point changed();
    // So much is waiting that it is shown now (any thread; DisplayPace.h).
    void full();

    // The window closes: nothing is shown any more (window thread).
    void stop();

    // For tests: the timer runs (a turn is to come from it).
    bool turning() const { return m_timer.isActive(); }

private:
    void turn();

    WindowCalls& m_calls;
    const std::function<void()> m_show;
    std::mutex m_mutex;
    DisplayPace m_pace;
    QTimer m_timer;
    bool m_stopped = false;  // window thread only
};

}  // namespace quillon
