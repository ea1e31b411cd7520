#pragma once
// The modem lines of a serial port as bits of one word, in this program's own
// numbering (the device maps them onto its driver's), and how a driver says it
// has none.
//
// DTR and RTS are outputs: the device raises or drops them (SerialDevice's
// setModemLines). CTS, DSR, DCD and RI are inputs: the device reads them
// (readModemLines) and waits for them to change (waitModemLineChange).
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
// read, and for a port whose driver has no modem lines.
struct ModemLineState {
    bool known = false;
    unsigned lines = 0;  // ModemLine bits of the lines that are on

    bool operator==(const ModemLineState&) const = default;
};

// A modem-line call refused this way means the driver has no such lines (a
// pseudo-terminal answers ENOTTY, some drivers EINVAL): not a fault to report.
bool driverLacksModemLines(int error);

}  // namespace quillon
