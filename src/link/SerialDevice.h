#pragma once
// The serial device as the link uses it: an open terminal device shared by the
// window thread and both workers.
//
// Thread safety: every member function may be called from any thread at any
// time, also concurrently and also after markClosing(). The object is held by
// std::shared_ptr; the descriptor is closed only by the destructor, that is
// when the last user lets go, so a worker inside a call never meets a closed
// descriptor or one whose number was reused. markClosing() wakes every waiter
// and makes a write or drain in progress return ECANCELED; after it, every
// call that would touch the line is refused with ECANCELED, so nothing is read
// or written once the port is closed as far as the user can tell. It also
// lets the port go (the claims of openSerialDevice() are dropped), so the
// port can be opened again at once while a worker still holds this device;
// nothing this device does afterwards changes the tty, which may by then
// belong to the next opening. Output already written is not thrown away by
// the close: it leaves while the device is held (PortDrain.h waits for it),
// and what is still unsent when the last user lets go is discarded then,
// unless another descriptor has the tty open (it may be the next opening's
// output, and this close is then not the tty's last, so it does not wait
// for the driver's closing_wait). Settings
// changes (applySettings, setParityAfterDrain) are serialised against each
// other, so neither undoes half of the other.
//
// Hang-up: a device that went away (an unplugged adapter, the other end of a
// pseudo-terminal closed) refuses queued(), writeAll() and the settings calls
// with EIO from then on. waitReadable() reports the hang-up once (true, so the
// caller meets the EIO); after that it no longer watches the device and waits
// only for markClosing(), the wake-up or the timeout, and returns false. A
// worker that waits again after a failing status query therefore idles
// instead of spinning.
//
// Modem lines and break: the lines are set, read and waited for through the
// calls at the end of the class. markClosing() also ends a break in progress,
// so a port closed during a break never stays in it; after markClosing() they
// are refused with ECANCELED like every other call that touches the line.
//
// Every function that can be refused returns 0 or the errno of the refusal.
#include "LineSettings.h"
#include "ModemLines.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

namespace quillon {

class SerialInfoIo;
class WakeSignal;

class SerialDevice {
public:
    virtual ~SerialDevice() = default;

    // Writes the four settings and reads them back; EINVAL for a combination
    // the line cannot carry (baud 0, data bits other than 5 to 8, 1.5 stop
    // bits with 6 to 8 data bits, 2 stop bits with 5, parity or stop bits out
    // of range) without touching the line, and EINVAL when the driver did not
    // take what was written (the line then keeps what the driver made of it).
    virtual int applySettings(const LineSettings& settings) = 0;
    // The settings in force as the driver reports them.
    virtual int readSettings(LineSettings& settings) = 0;
    // Changes the parity alone; waits first until written bytes have left the
    // port, so a byte already written keeps the parity it was written with.
    virtual int setParityAfterDrain(std::uint8_t parity) = 0;

    // Bytes waiting in the input queue.
    virtual int queued(int& count) = 0;
    // Non-blocking read of at most n bytes; returns the count read (0 when
    // nothing is queued), or -errno.
    virtual ssize_t readQueued(void* buffer, std::size_t n) = 0;
    // Writes all n bytes, waiting while the output queue is full; `written`
    // holds what was written also when the write is refused or cancelled.
    virtual int writeAll(const void* buffer, std::size_t n, std::size_t& written) = 0;
    // Waits until the bytes written have left the port; markClosing() cancels
    // the wait (ECANCELED).
    virtual int drain() = 0;
    virtual int purgeInput() = 0;
    // Bytes written and not yet sent by the driver (TIOCOUTQ). Only looks,
    // so it also answers after markClosing(); a device that went away
    // refuses (EIO). The default serves devices without a descriptor: none.
    virtual int outputQueued(int& count);

    // Waits until input is queued, the device hangs up, markClosing() is
    // called, or timeoutMs passes (-1: no limit). True when input or a
    // hang-up not reported before is there to be seen by queued()/readQueued().
    virtual bool waitReadable(int timeoutMs) = 0;
    // The same wait that also ends, with false, when `wake` is raised; the
    // wake-up stays raised for its owner to clear. One call lets a worker wait
    // for the port and for the window thread's changes together. The default
    // serves devices without a descriptor (test doubles): it looks at the
    // device, waits for the wake-up alone, and looks again.
    virtual bool waitReadableOrWake(WakeSignal& wake, int timeoutMs);
    // Waits until the device hangs up (true at once when it already has),
    // markClosing() is called or `wake` is raised (false). Input does not
    // end it. The default serves devices without a descriptor: it waits for
    // the wake-up alone.
    virtual bool waitHangUp(WakeSignal& wake);
    virtual void markClosing() = 0;
    virtual bool closing() const = 0;

    // Modem lines (ModemLines.h). A driver without them refuses with ENOTTY
    // or EINVAL (driverLacksModemLines). The defaults serve devices without a
    // descriptor (test doubles) and refuse all five with ENOTTY, as a
    // pseudo-terminal does.
    //
    // Raises (`on`) or drops the output lines among `lines` (DTR, RTS).
    virtual int setModemLines(unsigned lines, bool on);
    // The lines that are on now, outputs and inputs.
    virtual int readModemLines(unsigned& lines);
    // Starts (`on`) or ends a break: the line held at space until ended.
    virtual int setBreak(bool on);
    // Blocks until one of the input lines among `lines` changes. Nothing but
    // a change or a signal ends the wait (see ModemWatcher.h): EINTR then.
    // ECANCELED at once after markClosing(). Only one thread may wait.
    virtual int waitModemLineChange(unsigned lines);
    // The driver's counts of input-line changes (ModemLineCounts). A driver
    // that keeps none refuses with EINVAL; the default refuses with ENOTTY.
    virtual int readModemLineCounts(ModemLineCounts& counts);
};

// Opens "/dev/..." exclusively in raw mode. nullptr and `error` set on refusal
// (ENOENT missing, EBUSY held by another opener, EACCES, ENOTTY not a terminal).
// A port whose exclusive flag is set is taken over (only root gets past the
// flag) when no other process has the device open; its setter is gone.
// UUCP lock files are honoured and ours is written in `lockFolder`
// (systemLockFolder() for the program; see UucpLock.h); the device removes it
// when it is marked closing.
// The driver's low-latency flag is set where it has one and put back when
// the port is let go (LowLatency.h).
std::shared_ptr<SerialDevice> openSerialDevice(const std::string& path, const std::string& lockFolder, int& error);
// The same with the driver's serial_struct reached through `serialInfo`, a
// seam for tests; it must outlive the device.
std::shared_ptr<SerialDevice> openSerialDevice(const std::string& path, const std::string& lockFolder, int& error,
                                               SerialInfoIo& serialInfo);

}  // namespace quillon
