#pragma once
// The driver's low-latency flag (ASYNC_LOW_LATENCY through TIOCGSERIAL and
// TIOCSSERIAL). USB serial adapters collect received bytes before passing
// them on: an FTDI chip waits up to its latency timer, 16 ms by default,
// which a device answering in a few milliseconds feels on every exchange.
// With the flag the ftdi_sio driver sets that timer to 1 ms. On an 8250 UART
// the flag has changed nothing since Linux 3.15: before, it had the tty
// layer pass received bytes on from the driver's interrupt; since then
// (commit "tty: Fix low_latency BUG") every driver's bytes go through the
// tty's work queue, flag or not.
//
// The flag is set at open where the driver has it, and cleared again when
// the port is let go if it was not set before, so the next program finds the
// driver as it was. A driver without TIOCGSERIAL (pseudo-terminals) or one
// that refuses the change is left as it is, without a word: the port works
// the same, only with the driver's own latency. cdc-acm answers both calls
// but takes only its close delays from them.
#include <linux/serial.h>

namespace quillon {

// The two ioctls, a seam for tests. Each returns 0 or the errno.
class SerialInfoIo {
public:
    virtual ~SerialInfoIo() = default;
    virtual int get(int fd, serial_struct& info) = 0;
    virtual int set(int fd, const serial_struct& info) = 0;
};

// The real ioctls on the descriptor.
SerialInfoIo& systemSerialInfo();

// Sets the flag on `fd`; true when this changed it (the flag was clear and
// the driver took the change), so that restoreLowLatency is owed at close.
bool setLowLatency(SerialInfoIo& io, int fd);
// Clears the flag that setLowLatency set, leaving the driver's other
// settings as they are now.
void restoreLowLatency(SerialInfoIo& io, int fd);

}  // namespace quillon
