#include "ModemIo.h"

#include "IoctlRetry.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace quillon {
namespace {

struct LineBit {
    unsigned ours;
    int tiocm;
};

constexpr LineBit kLineBits[] = {
    {kLineDtr, TIOCM_DTR}, {kLineRts, TIOCM_RTS}, {kLineCts, TIOCM_CTS},
    {kLineDsr, TIOCM_DSR}, {kLineDcd, TIOCM_CAR}, {kLineRi, TIOCM_RNG},
};

int toTiocm(unsigned lines) {
    int bits = 0;
    for (const LineBit& b : kLineBits)
        if (lines & b.ours) bits |= b.tiocm;
    return bits;
}

unsigned fromTiocm(int bits) {
    unsigned lines = 0;
    for (const LineBit& b : kLineBits)
        if (bits & b.tiocm) lines |= b.ours;
    return lines;
}

}  // namespace

int writeModemLines(int fd, unsigned lines, bool on) {
    const int bits = toTiocm(lines & kOutputLines);
    if (bits == 0) return 0;
    return ioctlRetry(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

int fetchModemLines(int fd, unsigned& lines) {
    int bits = 0;
    lines = 0;
    if (int e = ioctlRetry(fd, TIOCMGET, &bits)) return e;
    lines = fromTiocm(bits);
    return 0;
}

int writeBreak(int fd, bool on) {
    return ioctlRetry(fd, on ? TIOCSBRK : TIOCCBRK, 0);
}

int awaitModemLineChange(int fd, unsigned lines) {
    // The mask goes by value, not through a pointer.
    const unsigned long mask = static_cast<unsigned long>(toTiocm(lines & kInputLines));
    return ::ioctl(fd, TIOCMIWAIT, mask) == 0 ? 0 : errno;
}

int fetchModemLineCounts(int fd, ModemLineCounts& counts) {
    serial_icounter_struct icount{};
    counts = {};
    if (int e = ioctlRetry(fd, TIOCGICOUNT, &icount)) return e;
    // The kernel keeps them as int and lets them wrap.
    counts.cts = static_cast<std::uint32_t>(icount.cts);
    counts.dsr = static_cast<std::uint32_t>(icount.dsr);
    counts.dcd = static_cast<std::uint32_t>(icount.dcd);
    counts.rng = static_cast<std::uint32_t>(icount.rng);
    return 0;
}

}  // namespace quillon
