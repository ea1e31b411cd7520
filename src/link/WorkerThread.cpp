#include "WorkerThread.h"

#include <chrono>
#include <utility>

namespace quillon {

WorkerThread::WorkerThread(std::atomic<bool>& runFlag, WakeSignal& wake) : m_runFlag(runFlag), m_wake(wake) {}

WorkerThread::~WorkerThread() {
    requestStop();
    if (m_thread.joinable()) m_thread.join();
}

void WorkerThread::start(std::function<void()> loop) {
    {
        std::lock_guard lock(m_mutex);
        m_finished = false;
    }
    m_runFlag.store(true);
    m_thread = std::thread([this, loop = std::move(loop)] {
        loop();
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_finishedChanged.notify_all();
    });
}

void WorkerThread::requestStop() {
    m_runFlag.store(false);
    m_wake.notify();
}

bool WorkerThread::finished() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

bool WorkerThread::waitFinished(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    if (timeoutMs < 0) {
        m_finishedChanged.wait(lock, [this] { return m_finished; });
        return true;
    }
    return m_finishedChanged.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_finished; });
}

void WorkerThread::join() {
    if (m_thread.joinable()) m_thread.join();
}

}  // namespace quillon
