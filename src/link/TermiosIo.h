#pragma once
// Line settings on an open terminal descriptor. Kept apart from Termios2.h so
// that callers need not include <asm/termbits.h> (see there). Each returns 0
// or the errno of the refusal.
#include "LineSettings.h"

#include <cstdint>

namespace quillon {

int setRawMode(int fd);
// `pseudoTerminal` leaves out of the read-back comparison what a
// pseudo-terminal cannot hold (termiosHolds).
int writeLineSettings(int fd, const LineSettings& settings, bool pseudoTerminal);
int readLineSettings(int fd, LineSettings& settings);
int writeParity(int fd, std::uint8_t parity, bool pseudoTerminal);

}  // namespace quillon
