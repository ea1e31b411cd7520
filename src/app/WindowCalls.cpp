#include "WindowCalls.h"

#include <QMetaObject>
#include <QThread>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define QUILLON_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUILLON_THREAD_SANITIZER 1
#endif
#endif
#ifdef QUILLON_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace quillon {
namespace {

enum class CallState { Queued, Running, Done, Dropped };

#ifdef QUILLON_THREAD_SANITIZER
void released(const void* at) {
    __tsan_release(const_cast<void*>(at));
}
void acquired(const void* at) {
    __tsan_acquire(const_cast<void*>(at));
}
#else
void released(const void*) {}
void acquired(const void*) {}
#endif

// A call on its way to the window thread through the toolkit's event queue.
// The toolkit orders what the caller did before the post before the window
// thread's run of the call, and the run before the call's destruction by
// the last of its two references to it (the caller's, until invokeMethod
// returns, or the queued event's, until the window thread has handled or
// dropped it). It does so with futexes and atomics inside a library built
// without ThreadSanitizer, which therefore sees neither order and would
// report every capture as a race. So each move into place releases the
// call's address; the run acquires it first and releases it after; the
// destruction, on whichever thread, acquires it. (The copies left behind on
// the way are on the caller's stack: only the caller releases there.)
// Without the sanitizer this is the call alone.
template <class Call>
class HandedOver {
public:
    explicit HandedOver(Call call) : m_call(std::move(call)) { released(this); }
    HandedOver(HandedOver&& other) noexcept : m_call(std::move(other.m_call)) { released(this); }
    HandedOver(const HandedOver&) = delete;
    HandedOver& operator=(const HandedOver&) = delete;
    HandedOver& operator=(HandedOver&&) = delete;
    ~HandedOver() { acquired(this); }

    void operator()() {
        acquired(this);
        m_call();
        released(this);
    }

private:
    Call m_call;
};

}  // namespace

WindowCalls::WindowCalls(QObject& window) : m_window(window), m_shared(std::make_shared<Shared>()) {}

WindowCalls::~WindowCalls() {
    refuse();
}

bool WindowCalls::run(const std::function<void()>& body, std::function<void()> then) {
    if (QThread::currentThread() == m_window.thread()) {
        {
            std::lock_guard lock(m_shared->mutex);
            if (m_shared->refusing) return false;
        }
        body();
        if (then) then();
        return true;
    }

    auto state = std::make_shared<CallState>(CallState::Queued);
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->refusing) return false;
    }
    QMetaObject::invokeMethod(
        &m_window,
        HandedOver([shared = m_shared, state, &body, then = std::move(then)] {
            {
                std::lock_guard lock(shared->mutex);
                // Dropped by its caller after refuse(): `body` may be gone.
                if (*state != CallState::Queued) return;
                if (shared->refusing) {
                    // Reached before its caller noticed the refusal.
                    *state = CallState::Dropped;
                    shared->changed.notify_all();
                    return;
                }
                *state = CallState::Running;
            }
            body();
            {
                std::lock_guard lock(shared->mutex);
                *state = CallState::Done;
            }
            shared->changed.notify_all();
            if (then) then();
        }),
        Qt::QueuedConnection);

    std::unique_lock lock(m_shared->mutex);
    m_shared->changed.wait(lock, [&] {
        return *state == CallState::Done || *state == CallState::Dropped ||
               (m_shared->refusing && *state == CallState::Queued);
    });
    if (*state == CallState::Done) return true;
    *state = CallState::Dropped;
    return false;
}

void WindowCalls::post(std::function<void()> body) {
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->refusing) return;
    }
    QMetaObject::invokeMethod(
        &m_window,
        HandedOver([shared = m_shared, body = std::move(body)] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->refusing) return;
            }
            body();
        }),
        Qt::QueuedConnection);
}

void WindowCalls::refuse() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->refusing = true;
    }
    m_shared->changed.notify_all();
}

}  // namespace quillon
