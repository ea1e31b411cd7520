#pragma once
// Follows a port's input lines (CTS, DSR, DCD, RI) on a thread of its own and
// reports each state it reads. Where it can, without polling: between
// changes the thread blocks in the driver's wait for a line change
// (TIOCMIWAIT), which costs nothing while the lines stay put.
//
// Reports: `report` runs on the watcher thread, once for the state at start
// and once after each change of the state, of the way the lines are followed,
// or for a ring not seen in the lines. A port whose lines cannot be read (a
// pseudo-terminal has none: driverLacksModemLines) is reported once as not
// known, with the refusal, and the thread ends; so does a read refused later.
// A wait refused by a device closing or hung up ends the thread without a
// report: its owner learns of that its own way.
//
// The driver's wait only counts changes from its own start, so a change that
// comes between a read and the wait that follows it would be seen only with
// the next change. Before each wait the thread therefore looks again: at the
// driver's change counts (TIOCGICOUNT) where it keeps them, else at the
// lines, and reads again instead of waiting when they moved. What is left is
// a change within the microseconds between that look and the wait's own
// start. The counts also show a ring that the lines do not (ringUnseen): an
// 8250/16550 counts, and wakes the wait for, only RI's trailing edge.
//
// Reading once a second: a driver that reads the lines but refuses the wait,
// and a wake-up signal whose handler is not ours (below), are followed by a
// read every `readEvery` (a second; never faster), reporting changes only.
// Such reports say so (`polled`).
//
// Ending the wait: TIOCMIWAIT ends on a line change or a signal, nothing else.
// Closing the descriptor does not end it (the call holds its own reference to
// the open file, and the number it frees may be reused at once), nor does a
// hang-up on every driver (serial_core only rechecks its counters and waits
// on). So stop() interrupts the thread with a signal of its own (SIGRTMIN + 4,
// directed at that thread alone), whose handler does nothing and is installed
// without SA_RESTART, so the wait returns EINTR. That handler is
// process-wide: the first start() installs it where the signal has none, and
// every start() checks that it is still ours. A handler with SA_RESTART (the
// kernel would restart the wait), any other handler, or the default (which
// ends the process) makes the watch read once a second instead, with a line
// on stderr; stop() never sends the signal while its handler is not ours.
//
// Stopping: the signal can land after the thread has looked at its stop flag
// and before it has entered the wait, where it is lost, so stop() sends it
// again every few milliseconds. It can also not help at all: a USB adapter
// reads its lines with a control transfer that no signal ends and that may
// take up to 5 s, and a handler changed by someone else leaves nothing to
// send. stop() therefore waits at most `stopWithin` (a second), then lets the
// thread go with a line on stderr. The thread owns what it uses (the device,
// the state it shares with this object), so it ends on its own later, touches
// nothing of the owner's, and drops the device then; the device's descriptor
// stays open until that call returns. Nothing is reported once stop() has
// begun: a report in progress is finished before stop() returns, none begins
// after.
//
// Thread safety: start(), stop() and the destructor belong to one thread (the
// window thread); `report` must be safe to call from the watcher thread and
// must not wait for the thread that calls stop().
#include "ModemLines.h"

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace quillon {

class SerialDevice;

// One read of the input lines: not known, with the refusal, when the driver
// has none or the device refuses for another reason (closing, hung up).
ModemLineState readModemLineState(SerialDevice& device);

// What the watcher reports.
struct ModemLineReport {
    ModemLineState state;
    // RI rang since the report before, though this read does not show it on.
    bool rang = false;
    // Followed by a read every `readEvery` rather than the driver's wait.
    bool polled = false;

    bool operator==(const ModemLineReport&) const = default;
};

struct ModemWatchTiming {
    // The pace of reading where the driver's wait cannot serve.
    std::chrono::milliseconds readEvery{1000};
    // How long stop() waits for the thread before letting it go.
    std::chrono::milliseconds stopWithin{1000};
};

class ModemWatcher {
public:
    using Report = std::function<void(const ModemLineReport&)>;

    ModemWatcher() = default;
    // Tests shorten the times.
    explicit ModemWatcher(ModemWatchTiming timing) : m_timing(timing) {}
    ~ModemWatcher();
    ModemWatcher(const ModemWatcher&) = delete;
    ModemWatcher& operator=(const ModemWatcher&) = delete;

    // Starts following `device`'s lines; a watch still running is stopped
    // first.
    void start(std::shared_ptr<SerialDevice> device, Report report);
    // Ends the watch: waits for its thread, at most `stopWithin`, then lets
    // it go. Nothing is reported after it returns. Does nothing when no
    // watch runs.
    void stop();
    bool running() const { return m_thread.joinable(); }

private:
    struct Shared;

    // The thread's loop; it touches nothing of this object.
    static void follow(Shared& shared, SerialDevice& device, ModemWatchTiming timing, bool mayWait);

    ModemWatchTiming m_timing;
    std::thread m_thread;
    std::shared_ptr<Shared> m_shared;
};

}  // namespace quillon
