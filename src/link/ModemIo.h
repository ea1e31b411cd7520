#pragma once
// Modem lines and break on an open terminal descriptor (Linux ioctls). Each
// returns 0 or the errno of the refusal; a driver without modem lines (a
// pseudo-terminal) refuses the line calls with ENOTTY or EINVAL. Break is
// taken by every tty: a driver that cannot send one ignores it.
#include "ModemLines.h"

namespace quillon {

// TIOCMBIS / TIOCMBIC for the output lines among `lines`.
int writeModemLines(int fd, unsigned lines, bool on);
// TIOCMGET, as ModemLine bits.
int fetchModemLines(int fd, unsigned& lines);
// TIOCSBRK / TIOCCBRK.
int writeBreak(int fd, bool on);
// TIOCMIWAIT for the input lines among `lines`: blocks until one changes.
// EINTR is returned, not retried, since a signal is how the wait is ended.
int awaitModemLineChange(int fd, unsigned lines);
// TIOCGICOUNT: the driver's counts of input-line changes. A driver that keeps
// none (a pseudo-terminal, some USB drivers) refuses with EINVAL.
int fetchModemLineCounts(int fd, ModemLineCounts& counts);

}  // namespace quillon
