#pragma once
// A serial driver with modem lines, put over pseudo-terminals for tests.
// Linked into a test (or preloaded with LD_PRELOAD), the shim's ioctl()
// stands in front of the C library's: on a pseudo-terminal slave it serves
// the modem-line and break requests (TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCMSET,
// TIOCMIWAIT, TIOCGICOUNT, TIOCSBRK, TIOCCBRK) the way a UART driver would
// and records each; everything else goes to the C library. With
// Driver::None, the default, every request goes through and a
// pseudo-terminal answers as itself (no modem lines).
//
// As serial_core does, the driver counts each change of an input line, and
// TIOCMIWAIT ends when a count of a line it watches moves from where it stood
// at the wait's start: a change just before the wait is not seen by it.
//
// Preloaded into the program, it reads its driver from the environment
// (QUILLON_MODEM_SHIM=full|8250|nocounts|nowait,
// QUILLON_MODEM_SHIM_LINES=<TIOCM bits>).
//
// TIOCMIWAIT blocks in poll(), so a signal ends it with EINTR as it ends the
// driver's wait (unless waits are set to restart). Every function may be
// called from any thread.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillon::test::shim {

enum class Driver {
    None,        // requests reach the pseudo-terminal itself
    Full,        // lines, waits for changes, change counts (RI: both edges, as USB adapters count), break
    Uart8250,    // as Full, but RI is counted, and wakes a wait, only at its trailing edge (TERI)
    NoCounters,  // as Full, but TIOCGICOUNT is refused (EINVAL)
    NoWait,      // lines and break, but TIOCMIWAIT and TIOCGICOUNT are refused (EINVAL)
};

struct Call {
    // "dtr on", "rts off", "get", "wait", "counts", "break on", "break off"
    std::string what;
    std::chrono::steady_clock::time_point at;
};

// Also clears the record, puts every line down, zeroes the counts and ends
// the settings below.
void setDriver(Driver driver);
// The device side changes its outputs, our inputs (TIOCM_CTS, TIOCM_DSR,
// TIOCM_CAR, TIOCM_RNG bits): counts each changed line and ends the waits
// whose counts moved.
void setInputLines(int tiocmBits);
// The next TIOCMGET answers with the lines as they are, and the inputs then
// change to `tiocmBits` before it returns: a change in the gap between a read
// and whatever follows it.
void changeAfterNextRead(int tiocmBits);
// A signal no longer ends a wait: it goes on, as the kernel restarts it for a
// handler with SA_RESTART, and as a driver call that no signal ends.
void setWaitsRestart(bool restart);
// Changes of the output lines and breaks are refused with `error` (0: taken
// again), as a USB adapter's failed control transfer refuses them.
void refuseChanges(int error);
// The lines as the driver holds them (TIOCM bits), outputs included.
int lines();
bool inBreak();
// Waits in TIOCMIWAIT right now.
int waiters();
std::vector<Call> calls();
// The calls' names, in order, without the reads and waits.
std::vector<std::string> changes();
// Runs `hook` after each change of the output lines the shim serves, on the
// thread that made the change, outside the shim's lock: a device that reacts
// to DTR (a board that resets and re-enumerates when DTR moves). An empty
// function removes it; setDriver() does too.
void onOutputChange(std::function<void()> hook);

}  // namespace quillon::test::shim
