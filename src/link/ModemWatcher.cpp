#include "ModemWatcher.h"

#include "SerialDevice.h"
#include "ThreadName.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <pthread.h>

namespace quillon {
namespace {

int wakeSignal() {
    return SIGRTMIN + 4;
}

void ignoreWake(int) {}

// Process-wide, once: a handler that does nothing, without SA_RESTART, so a
// blocked ioctl returns EINTR instead of being restarted.
void installWakeHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = ignoreWake;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0;
        sigaction(wakeSignal(), &sa, nullptr);
    });
}

// How often stop() sends the signal again while the thread has not ended.
constexpr auto kResignal = std::chrono::milliseconds(5);

}  // namespace

ModemLineState readModemLineState(SerialDevice& device) {
    unsigned lines = 0;
    if (device.readModemLines(lines) != 0) return {};
    return {true, lines & kInputLines};
}

ModemWatcher::~ModemWatcher() {
    stop();
}

void ModemWatcher::start(std::shared_ptr<SerialDevice> device, Report report) {
    stop();
    installWakeHandler();
    m_stop.store(false);
    {
        std::lock_guard lock(m_mutex);
        m_finished = false;
    }
    m_thread = std::thread([this, device = std::move(device), report = std::move(report)] {
        // The thread takes the creator's signal mask; the wake-up must reach it.
        sigset_t wake;
        sigemptyset(&wake);
        sigaddset(&wake, wakeSignal());
        pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
        nameThisThread("modem-watch");
        run(device, report);
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_ended.notify_all();
    });
}

void ModemWatcher::run(const std::shared_ptr<SerialDevice>& device, const Report& report) {
    ModemLineState state = readModemLineState(*device);
    if (m_stop.load()) return;
    report(state);
    if (!state.known) return;
    for (;;) {
        if (m_stop.load()) return;
        const int e = device->waitModemLineChange(kInputLines);
        if (m_stop.load()) return;
        if (e == EINTR) continue;
        // Refused (no wait in this driver, closing, hung up): the owner reads
        // on the user's request from here on.
        if (e != 0) return;
        const ModemLineState now = readModemLineState(*device);
        if (m_stop.load()) return;
        if (!now.known) return;
        if (now != state) report(now);
        state = now;
    }
}

void ModemWatcher::stop() {
    if (!m_thread.joinable()) return;
    m_stop.store(true);
    std::unique_lock lock(m_mutex);
    while (!m_finished) {
        // The thread exists until joined, so signalling it is safe even if
        // its function has just returned.
        pthread_kill(m_thread.native_handle(), wakeSignal());
        m_ended.wait_for(lock, kResignal);
    }
    lock.unlock();
    m_thread.join();
}

}  // namespace quillon
