#pragma once
// The thread of one worker, and how the window thread ends it.
//
// Thread safety and the shutdown contract:
// - start() and join() belong to the window thread; requestStop(), finished()
//   and waitFinished() may be called from any thread.
// - start() sets the worker's run flag before the thread exists, so a stop
//   requested at any later moment ends it.
// - requestStop() clears the run flag and wakes the worker if it is waiting for
//   work; it returns at once. The worker finishes what it has in hand (a
//   receive pass, or the whole message being sent) and returns.
// - A worker blocked in a device call (a write the line does not take, a wait
//   for input) is released by closing the port: PortSlot::close() marks the
//   device closing, which ends its waits and writes at once.
// - A worker may be blocked in a WorkerWindow request, which only the window
//   thread can run. The window thread therefore never waits in a plain join;
//   the main window's shutdown is:
//       m_recvWorker.requestStop();
//       m_sendWorker.requestStop();
//       m_hComm.close();                              // ends a write or wait in progress
//       while (!m_recvWorker.waitFinished(2) || !m_sendWorker.waitFinished(2))
//           QCoreApplication::processEvents();        // runs requests already sent
//       m_recvWorker.join();
//       m_sendWorker.join();
//   Refusing new requests from the start of the shutdown (WorkerWindow.h)
//   shortens the loop; it does not make the loop unnecessary, because a
//   request may already be on its way.
// - The destructor requests a stop and joins a thread still running: by then
//   nothing it could wait for may be left.
#include "WakeSignal.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quillon {

// How long a worker waits before it looks again by itself. Every change it
// waits for comes with a wake-up (the window thread notifies LinkState's
// m_wake, the port reports input), so these only bound what a missed wake-up
// could cost. Tests set them to -1 (no limit), so that a pass happens only
// when something wakes the worker.
struct WorkerWaits {
    // Nothing to do: the port closed, receiving stopped, no request, no input.
    // Two workers looking every two seconds cost an idle program one wake-up
    // a second, half the most it may have.
    int idleMs = 2000;
    // The device refused a status query or a read. A vanished adapter answers
    // EIO at once and for ever, so looking again at once would spin; the user
    // closing the port wakes the worker earlier.
    int failedMs = 50;
};

class WorkerThread {
public:
    // `runFlag` is the worker's run flag in the link state; `wake` the
    // worker's own wake-up, which requestStop() raises.
    WorkerThread(std::atomic<bool>& runFlag, WakeSignal& wake);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Sets the run flag, then runs `loop` on a new thread. Not while a thread
    // of this object runs: again only after join().
    void start(std::function<void()> loop);
    void requestStop();
    // True once the loop has returned (or when the thread was never started).
    bool finished() const;
    // Waits at most timeoutMs (-1: no limit) for the loop to return.
    bool waitFinished(int timeoutMs);
    // Joins a finished thread; call after waitFinished() returned true.
    void join();

private:
    std::atomic<bool>& m_runFlag;
    WakeSignal& m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    bool m_finished = true;
    std::thread m_thread;
};

}  // namespace quillon
