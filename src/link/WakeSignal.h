#pragma once
// A level-triggered wake-up that can be waited on alone or together with a
// device through poll(): an eventfd. notify() from any thread; a waiter
// consumes it with clear().
#include <chrono>

namespace quillon {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    void notify();
    void clear();
    // Waits until notified or the timeout passes (-1: no limit); true when notified.
    bool wait(int timeoutMs);
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace quillon
