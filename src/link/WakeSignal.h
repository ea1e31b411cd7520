#pragma once
// A level-triggered wake-up that can be waited on alone or together with a
// device through poll(): an eventfd. notify() from any thread; a waiter
// consumes it with clear().
//
// One eventfd serves one waiter. When two threads wait on the same signal,
// the first to clear() it can swallow the wake-up before the other's poll()
// has looked again (poll rechecks readiness after waking). So each waiter of
// a shared signal keeps a follower of its own, which every notify() of the
// shared signal also raises, and waits on and clears only that.
#include <chrono>
#include <mutex>
#include <vector>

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

    // From now on every notify() also notifies `follower`, until it is
    // removed; remove it before it is destroyed.
    void addFollower(WakeSignal& follower);
    void removeFollower(WakeSignal& follower);

private:
    int m_fd = -1;
    std::mutex m_followersMutex;
    std::vector<WakeSignal*> m_followers;
};

}  // namespace quillon
