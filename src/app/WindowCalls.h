#pragma once
// Runs functions on the window thread for other threads, the way a window
// message sent to a window is carried out by the thread that owns it: the
// caller waits until the function has run there.
//
// Thread safety: run() and post() may be called from any thread; refuse() and
// the destructor belong to the window thread.
//
// Shutdown: the window thread waits for the workers while they may be waiting
// in run(). refuse() ends that at once: from then on run() returns false
// without running anything, and a call still queued for the window thread is
// dropped there and then, so its caller returns false too. A call that has
// already begun on the window thread is finished first, which cannot be the
// case while the window thread itself is in refuse(). A dropped call never
// runs later: the caller's function, which may refer to the caller's stack,
// is only touched while the caller waits.
#include <QObject>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quillon {

class WindowCalls {
public:
    // `window` is the object whose thread runs the calls; calls still queued
    // when it is destroyed are discarded with it.
    explicit WindowCalls(QObject& window);
    ~WindowCalls();
    WindowCalls(const WindowCalls&) = delete;
    WindowCalls& operator=(const WindowCalls&) = delete;

    // Runs `body` on the window thread and returns once it has run (true), or
    // at once without running it once refuse() has been called (false).
    // Called on the window thread itself, it runs `body` directly.
    //
    // `then`, when given, runs on the window thread right after `body`, once
    // the caller has been let go: work whose result the caller does not
    // need, done while the caller goes on with its own, and still before the
    // window thread handles anything else. It owns what it uses (the caller's
    // stack may be gone by then); it is dropped unrun with a refused request.
    bool run(const std::function<void()>& body, std::function<void()> then = {});
    // Queues `body` for the window thread without waiting for it; dropped
    // after refuse().
    void post(std::function<void()> body);
    void refuse();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool refusing = false;
    };

    QObject& m_window;
    // Shared with the calls in the window thread's queue, which may outlive
    // neither the window nor this object but are handled without `this`.
    std::shared_ptr<Shared> m_shared;
};

}  // namespace quillon
