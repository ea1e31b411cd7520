#pragma once
// Follows a port's input lines (CTS, DSR, DCD, RI) on a thread of its own and
// reports each state it reads, without polling: between changes the thread
// blocks in the driver's wait for a line change (TIOCMIWAIT), which costs
// nothing while the lines stay put.
//
// Reports: `report` runs on the watcher thread, once for the state at start
// and once after each change. A driver without modem lines (a
// pseudo-terminal; driverLacksModemLines) is reported once as not known, and
// the thread ends. A driver that reads the lines but refuses the wait is
// reported once with what it read, and the thread ends: its owner reads the
// lines again itself when the user asks (readModemLineState). A change that
// comes between a read and the wait that follows it is seen with the next
// change; the driver's wait only counts changes from its own start.
//
// Ending the wait: TIOCMIWAIT ends on a line change or a signal, nothing else.
// Closing the descriptor does not end it (the call holds its own reference to
// the open file, and the number it frees may be reused at once), nor does a
// hang-up on every driver (serial_core only rechecks its counters and waits
// on). So stop() sets the thread's stop flag and interrupts it with a signal
// of its own (SIGRTMIN + 4, directed at that thread alone; its handler does
// nothing and is installed without SA_RESTART, so the wait returns EINTR).
// The signal can land after the thread has looked at its flag and before it
// has entered the wait, where it is lost; stop() therefore sends it again
// every few milliseconds until the thread has ended, and then joins it. The
// device is held by the thread until it ends, so no call meets a closed
// descriptor; the window thread's wait in stop() is that of one signal.
//
// Thread safety: start(), stop() and the destructor belong to one thread (the
// window thread); `report` must be safe to call from the watcher thread.
#include "ModemLines.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quillon {

class SerialDevice;

// One read of the input lines: not known when the driver has none, also when
// the device refuses for another reason (closing, hung up).
ModemLineState readModemLineState(SerialDevice& device);

class ModemWatcher {
public:
    using Report = std::function<void(const ModemLineState&)>;

    ModemWatcher() = default;
    ~ModemWatcher();
    ModemWatcher(const ModemWatcher&) = delete;
    ModemWatcher& operator=(const ModemWatcher&) = delete;

    // Starts following `device`'s lines; a watch still running is stopped
    // first.
    void start(std::shared_ptr<SerialDevice> device, Report report);
    // Ends the watch and waits for its thread; nothing is reported after it
    // returns. Does nothing when no watch runs.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    void run(const std::shared_ptr<SerialDevice>& device, const Report& report);

    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_finished = true;
};

}  // namespace quillon
