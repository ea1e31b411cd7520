#pragma once
// The line settings as termios2 fields. termios2 (TCGETS2/TCSETS2) carries
// the baud rate as a number with BOTHER, so any rate the driver can divide
// down to works, not only the B-constants; a rate that has a B-constant is
// written as that constant, so that programs that know only the constants
// (stty, anything on glibc's termios) read the port's rate. Its struct comes from
// <asm/termbits.h>, whose struct termios clashes with glibc's <termios.h>:
// include this header only in files that include neither.
//
// The helpers change only the struct, so the mapping is tested without a
// device.
#include "LineSettings.h"

#include <asm/termbits.h>
#include <cstdint>

namespace quillon {

// Writes the four settings into `t`: the baud rate fields (CBAUD: the rate's
// B-constant, BOTHER for a rate without one; CIBAUD cleared; c_ospeed and
// c_ispeed the rate), CSIZE, PARENB, PARODD, CMSPAR and CSTOPB. Every other
// field stays as it was. Refused settings (checkLineSettings) leave `t` as it
// was and return EINVAL.
int settingsToTermios2(const LineSettings& settings, termios2& t);

// The four settings that `t` holds.
LineSettings settingsFromTermios2(const termios2& t);

// The output baud rate `t` holds: c_ospeed with BOTHER, else the rate of the
// B-constant (0 for one not known).
std::uint32_t baudOfTermios2(const termios2& t);

// Only the parity bits (PARENB, PARODD, CMSPAR) as settingsToTermios2 writes
// them; a parity above space leaves `t` as it was and returns EINVAL.
int setParityBits(termios2& t, std::uint8_t parity);

// Raw mode: no input or output processing, no echo, no signals, no parity
// checking of received bytes (every byte arrives as it came), receiver on,
// modem control lines ignored (CLOCAL, so the line works without carrier
// detect), and a read returns what is queued at once (VMIN = VTIME = 0).
// No flow control either way, software (IXON, IXOFF, IXANY) or hardware
// (CRTSCTS): the line settings have none, and a serial driver keeps the
// termios the port's previous program left. A port left with CRTSCTS would
// hold every write while CTS is low, and its driver or chip would drive RTS
// by the receive queue, out of the RTS box's reach. The line settings (rate
// and framing) stay.
void makeRaw(termios2& t);

// Whether a baud rate read back is the rate asked for, as near as the
// driver's divisor can make it: within 2 % (wanted / 50 either way, the
// tolerance the kernel itself uses to call a rate a B-constant's). Drivers
// write back the rate they really set: 115200 reads back as 115384 from a
// CP210x, 56000 as 56074 from a PL2303. A UART receiver copes with such an
// error; a rate farther off, or one the driver did not change at all, is not
// the line asked for.
bool baudRateHolds(std::uint32_t wanted, std::uint32_t got);

// Whether the driver took the line settings: `got` as read back after writing
// `wanted`. The baud rate as baudRateHolds; data bits, parity and stop bits
// exactly. A pseudo-terminal's driver forces 8 data bits and clears PARENB
// whatever it is given (it has no wire to frame bytes on), so for one
// (`pseudoTerminal`) those two fields are left out of the comparison; the
// baud rate, CSTOPB, PARODD and CMSPAR it keeps and are compared.
bool termiosHolds(const termios2& wanted, const termios2& got, bool pseudoTerminal);

}  // namespace quillon
