#pragma once
// The modem lines of a serial port as bits of one word, in this program's own
// numbering (the device maps them onto its driver's), and how a driver says it
// has none.
//
// DTR and RTS are outputs: the device raises or drops them (SerialDevice's
// setModemLines). CTS, DSR, DCD and RI are inputs: the device reads them
// (readModemLines), waits for them to change (waitModemLineChange) and reads
// the driver's counts of their changes (readModemLineCounts).
#include <cstdint>

namespace quillon {

enum ModemLine : unsigned {
    kLineDtr = 1u << 0,
    kLineRts = 1u << 1,
    kLineCts = 1u << 2,
    kLineDsr = 1u << 3,
    kLineDcd = 1u << 4,
    kLineRi = 1u << 5,
};

constexpr unsigned kOutputLines = kLineDtr | kLineRts;
constexpr unsigned kInputLines = kLineCts | kLineDsr | kLineDcd | kLineRi;

// The input lines as last read. `known` is false while nothing has been
// read, and for a port whose lines cannot be read; `error` then holds the
// refusal (0 while nothing has been read).
struct ModemLineState {
    bool known = false;
    unsigned lines = 0;  // ModemLine bits of the lines that are on
    int error = 0;

    bool operator==(const ModemLineState&) const = default;
};

// The driver's counts of input-line changes since the port opened
// (TIOCGICOUNT), each wrapping at 2^32. The driver's wait for a change ends
// when one of these moves, so they say what a wait would have seen.
struct ModemLineCounts {
    std::uint32_t cts = 0;
    std::uint32_t dsr = 0;
    std::uint32_t dcd = 0;
    std::uint32_t rng = 0;

    bool operator==(const ModemLineCounts&) const = default;
};

// A modem-line call refused this way means the driver has no such lines (a
// pseudo-terminal answers ENOTTY, some drivers EINVAL): not a fault to report.
bool driverLacksModemLines(int error);

// RI rang between two reads that do not show it: the driver counted more RI
// edges than the two reads differ by. A UART of the 8250 family counts only
// RI's trailing edge (its TERI bit), and the read that follows shows RI off
// again, so a ring is seen only this way; a ring shorter than the gap between
// two reads is caught the same way on any driver that counts.
bool ringUnseen(std::uint32_t rngBefore, std::uint32_t rngNow, bool riBefore, bool riNow);

}  // namespace quillon
