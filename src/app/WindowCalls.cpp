#include "WindowCalls.h"

#include <QMetaObject>
#include <QThread>

namespace quillon {
namespace {

enum class CallState { Queued, Running, Done, Dropped };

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
        [shared = m_shared, state, &body, then = std::move(then)] {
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
        },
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
        [shared = m_shared, body = std::move(body)] {
            {
                std::lock_guard lock(shared->mutex);
                if (shared->refusing) return;
            }
            body();
        },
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
