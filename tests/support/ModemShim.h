#pragma once
// A serial driver with modem lines, put over pseudo-terminals for tests.
// Linked into a test (or preloaded with LD_PRELOAD), the shim's ioctl()
// stands in front of the C library's: on a pseudo-terminal slave it serves
// the modem-line and break requests (TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCMSET,
// TIOCMIWAIT, TIOCSBRK, TIOCCBRK) the way a UART driver would and records
// each; everything else goes to the C library. With Driver::None, the
// default, every request goes through and a pseudo-terminal answers as
// itself (no modem lines).
//
// Preloaded into the program, it reads its driver from the environment
// (QUILLON_MODEM_SHIM=full|nowait, QUILLON_MODEM_SHIM_LINES=<TIOCM bits>).
//
// TIOCMIWAIT blocks in poll(), so a signal ends it with EINTR as it ends the
// driver's wait. Every function may be called from any thread.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quillon::test::shim {

enum class Driver {
    None,    // requests reach the pseudo-terminal itself
    Full,    // lines, waits for changes, break
    NoWait,  // lines and break, but TIOCMIWAIT is refused (EINVAL)
};

struct Call {
    std::string what;  // "dtr on", "rts off", "get", "wait", "break on", "break off"
    std::chrono::steady_clock::time_point at;
};

// Also clears the record and puts every line down.
void setDriver(Driver driver);
// The device side changes its outputs, our inputs (TIOCM_CTS, TIOCM_DSR,
// TIOCM_CAR, TIOCM_RNG bits): ends the waits that watch a changed line.
void setInputLines(int tiocmBits);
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
