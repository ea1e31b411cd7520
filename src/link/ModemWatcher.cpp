#include "ModemWatcher.h"

#include "SerialDevice.h"
#include "ThreadName.h"
#include "WakeSignal.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <mutex>
#include <pthread.h>

namespace quillon {

// What the thread and its owner share; the thread holds it too, so a thread
// let go by stop() never meets freed memory.
struct ModemWatcher::Shared {
    std::mutex mutex;
    std::condition_variable ended;
    // Set under `mutex` by stop(): no report begins after.
    std::atomic<bool> stopping{false};
    bool finished = false;
    Report report;
    // Ends the pause between two reads.
    WakeSignal wake;

    // Reports under `mutex`, so stop() waits for a report in progress;
    // false once stop() has begun.
    bool deliver(const ModemLineReport& r) {
        std::lock_guard lock(mutex);
        if (stopping.load()) return false;
        report(r);
        return true;
    }
};

namespace {

using Clock = std::chrono::steady_clock;

int wakeSignal() {
    return SIGRTMIN + 4;
}

void ignoreWake(int) {}

// Ours: our function, without SA_RESTART, which would have the kernel restart
// the driver's wait instead of ending it.
bool wakeHandlerIsOurs() {
    struct sigaction now {};
    if (::sigaction(wakeSignal(), nullptr, &now) != 0) return false;
    return (now.sa_flags & (SA_SIGINFO | SA_RESTART)) == 0 && now.sa_handler == ignoreWake;
}

// Once per process, and only where the signal has no handler yet: another
// one's is left alone, and wakeHandlerIsOurs() then says so.
void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction old {};
        if (::sigaction(wakeSignal(), nullptr, &old) != 0) return;
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) return;
        struct sigaction sa {};
        sa.sa_handler = ignoreWake;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        ::sigaction(wakeSignal(), &sa, nullptr);
    });
}

// How often stop() sends the signal again while the thread has not ended.
constexpr auto kResignal = std::chrono::milliseconds(5);

// One look at the port: the counts first, then the lines, so that a change
// between the two shows in the lines now and in the counts at the next look
// (a needless read, never a lost change).
struct Look {
    ModemLineState state;
    bool counted = false;
    ModemLineCounts counts;
};

Look look(SerialDevice& device, bool& hasCounts) {
    Look l;
    if (hasCounts) {
        const int e = device.readModemLineCounts(l.counts);
        if (driverLacksModemLines(e)) hasCounts = false;
        l.counted = e == 0;
    }
    l.state = readModemLineState(device);
    return l;
}

// Whether the lines moved since `last` was taken: by the driver's counts
// where it keeps them, else by the lines themselves. A refused look is no
// move; the wait that follows meets the refusal.
bool movedSince(SerialDevice& device, const Look& last, bool hasCounts) {
    if (hasCounts && last.counted) {
        ModemLineCounts now;
        return device.readModemLineCounts(now) == 0 && now != last.counts;
    }
    const ModemLineState now = readModemLineState(device);
    return now.known && now != last.state;
}

}  // namespace

ModemLineState readModemLineState(SerialDevice& device) {
    unsigned lines = 0;
    if (const int e = device.readModemLines(lines)) return {false, 0, e};
    return {true, lines & kInputLines, 0};
}

ModemWatcher::~ModemWatcher() {
    stop();
}

void ModemWatcher::start(std::shared_ptr<SerialDevice> device, Report report) {
    stop();
    installWakeHandler();
    const bool mayWait = wakeHandlerIsOurs();
    if (!mayWait)
        std::cerr << "quillon: modem-watch: the handler of signal SIGRTMIN+4 is not this program's (or restarts "
                     "calls), so a wait for a line change could not be ended; the lines are read every "
                  << m_timing.readEvery.count() << " ms instead\n";
    auto shared = std::make_shared<Shared>();
    shared->report = std::move(report);
    m_shared = shared;
    m_thread = std::thread([shared = std::move(shared), device = std::move(device), timing = m_timing, mayWait] {
        // The thread takes the creator's signal mask; the wake-up must reach it.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
        nameThisThread("modem-watch");
        follow(*shared, *device, timing, mayWait);
        std::lock_guard lock(shared->mutex);
        shared->finished = true;
        shared->ended.notify_all();
    });
}

void ModemWatcher::follow(Shared& shared, SerialDevice& device, ModemWatchTiming timing, bool mayWait) {
    bool hasCounts = true;
    bool polled = !mayWait;
    Look last = look(device, hasCounts);
    if (!shared.deliver({last.state, false, polled}) || !last.state.known) return;
    bool reportedPolled = polled;
    for (;;) {
        if (shared.stopping.load()) return;
        if (polled) {
            if (shared.wake.wait(static_cast<int>(timing.readEvery.count()))) return;
        } else if (!movedSince(device, last, hasCounts)) {
            const int e = device.waitModemLineChange(kInputLines);
            if (shared.stopping.load()) return;
            if (e == EINTR) continue;
            if (driverLacksModemLines(e)) {
                // Reads the lines but has no wait.
                polled = true;
            } else if (e != 0) {
                // Closing or hung up: the port's owner learns of it its own way.
                return;
            }
        }
        const Look now = look(device, hasCounts);
        const bool rang = last.counted && now.counted &&
                          ringUnseen(last.counts.rng, now.counts.rng, (last.state.lines & kLineRi) != 0,
                                     (now.state.lines & kLineRi) != 0);
        if (now.state != last.state || rang || polled != reportedPolled) {
            if (!shared.deliver({now.state, rang, polled})) return;
            reportedPolled = polled;
        }
        if (!now.state.known) return;
        last = now;
    }
}

void ModemWatcher::stop() {
    if (!m_thread.joinable()) return;
    Shared& shared = *m_shared;
    // Dropped here, on the owner's thread, once the lock is let go.
    Report dropped;
    bool finished;
    {
        std::unique_lock lock(shared.mutex);
        shared.stopping.store(true);
        dropped = std::move(shared.report);
        shared.report = nullptr;
        shared.wake.notify();
        const auto deadline = Clock::now() + m_timing.stopWithin;
        while (!shared.finished && Clock::now() < deadline) {
            // The thread exists until joined or let go, so signalling it is
            // safe even if its function has just returned. A handler that is
            // not ours may be the default one, which ends the process.
            if (wakeHandlerIsOurs()) pthread_kill(m_thread.native_handle(), wakeSignal());
            shared.ended.wait_for(lock, kResignal);
        }
        finished = shared.finished;
    }
    if (finished) {
        m_thread.join();
    } else {
        m_thread.detach();
        std::cerr << "quillon: modem-watch: the line watch did not end within " << m_timing.stopWithin.count()
                  << " ms of its stop (a driver call that no signal ends); it is let go and keeps the device "
                     "open until that call returns\n";
    }
    m_shared.reset();
}

}  // namespace quillon
