// termios2 on Linux: see Termios2.h for why this is a file of its own.
#include "IoctlRetry.h"
#include "Termios2.h"
#include "TermiosIo.h"

#include <cerrno>

namespace quillon {
namespace {

struct BaudConstant {
    tcflag_t bits;
    std::uint32_t rate;
};

constexpr BaudConstant kBaudConstants[] = {
    {B50, 50},           {B75, 75},           {B110, 110},         {B134, 134},
    {B150, 150},         {B200, 200},         {B300, 300},         {B600, 600},
    {B1200, 1200},       {B1800, 1800},       {B2400, 2400},       {B4800, 4800},
    {B9600, 9600},       {B19200, 19200},     {B38400, 38400},     {B57600, 57600},
    {B115200, 115200},   {B230400, 230400},   {B460800, 460800},   {B500000, 500000},
    {B576000, 576000},   {B921600, 921600},   {B1000000, 1000000}, {B1152000, 1152000},
    {B1500000, 1500000}, {B2000000, 2000000}, {B2500000, 2500000}, {B3000000, 3000000},
    {B3500000, 3500000}, {B4000000, 4000000},
};

constexpr tcflag_t kParityBits = PARENB | PARODD | CMSPAR;
constexpr tcflag_t kFramingBits = CSIZE | kParityBits | CSTOPB;

// A rate that has a B-constant goes in as that constant: stty, and every
// program that reads the port through glibc's termios (which knows only the
// CBAUD bits), reads a BOTHER port as no known rate, 0 baud. Any other rate
// needs BOTHER; c_ospeed and c_ispeed carry the rate either way.
tcflag_t rateBits(std::uint32_t rate) {
    for (const auto& c : kBaudConstants)
        if (c.rate == rate) return c.bits;
    return BOTHER;
}

tcflag_t sizeBits(std::uint8_t byteSize) {
    switch (byteSize) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

std::uint8_t byteSizeOf(tcflag_t cflag) {
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

tcflag_t parityBits(std::uint8_t parity) {
    switch (parity) {
    case kParityOdd: return PARENB | PARODD;
    case kParityEven: return PARENB;
    case kParityMark: return PARENB | CMSPAR | PARODD;
    case kParitySpace: return PARENB | CMSPAR;
    default: return 0;
    }
}

std::uint8_t parityOf(tcflag_t cflag) {
    if ((cflag & PARENB) == 0) return kParityNone;
    if (cflag & CMSPAR) return (cflag & PARODD) ? kParityMark : kParitySpace;
    return (cflag & PARODD) ? kParityOdd : kParityEven;
}

int getTermios(int fd, termios2& t) {
    return ioctlRetry(fd, TCGETS2, &t);
}

// Writes `wanted` and reads it back: EINVAL when the driver changed a field
// the line settings depend on.
int setTermiosChecked(int fd, const termios2& wanted, bool pseudoTerminal) {
    termios2 copy = wanted;
    if (int e = ioctlRetry(fd, TCSETS2, &copy)) return e;
    termios2 got{};
    if (int e = getTermios(fd, got)) return e;
    return termiosHolds(wanted, got, pseudoTerminal) ? 0 : EINVAL;
}

}  // namespace

int settingsToTermios2(const LineSettings& s, termios2& t) {
    if (int e = checkLineSettings(s)) return e;
    // CIBAUD left at 0 means "input at the output rate"; c_ispeed is set as
    // well for drivers that read it directly.
    t.c_cflag &= ~(CBAUD | CIBAUD | kFramingBits);
    t.c_cflag |= rateBits(s.baudRate) | sizeBits(s.byteSize) | parityBits(s.parity);
    if (s.stopBits != kStopOne) t.c_cflag |= CSTOPB;
    t.c_ospeed = s.baudRate;
    t.c_ispeed = s.baudRate;
    return 0;
}

std::uint32_t baudOfTermios2(const termios2& t) {
    const tcflag_t bits = t.c_cflag & CBAUD;
    if (bits == BOTHER) return t.c_ospeed;
    for (const auto& c : kBaudConstants)
        if (c.bits == bits) return c.rate;
    return 0;
}

LineSettings settingsFromTermios2(const termios2& t) {
    LineSettings s;
    s.baudRate = baudOfTermios2(t);
    s.byteSize = byteSizeOf(t.c_cflag);
    s.parity = parityOf(t.c_cflag);
    if (t.c_cflag & CSTOPB) s.stopBits = s.byteSize == 5 ? kStopOneAndHalf : kStopTwo;
    else s.stopBits = kStopOne;
    return s;
}

int setParityBits(termios2& t, std::uint8_t parity) {
    if (parity > kParitySpace) return EINVAL;
    t.c_cflag = (t.c_cflag & ~kParityBits) | parityBits(parity);
    return 0;
}

void makeRaw(termios2& t) {
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY |
                   INPCK | IUCLC | IMAXBEL);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~CRTSCTS;
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
}

bool baudRateHolds(std::uint32_t wanted, std::uint32_t got) {
    const std::uint32_t off = got > wanted ? got - wanted : wanted - got;
    return off <= wanted / 50;
}

bool termiosHolds(const termios2& wanted, const termios2& got, bool pseudoTerminal) {
    tcflag_t compared = kFramingBits;
    if (pseudoTerminal) compared &= ~(CSIZE | PARENB);
    return baudRateHolds(baudOfTermios2(wanted), baudOfTermios2(got)) &&
           (wanted.c_cflag & compared) == (got.c_cflag & compared);
}

int setRawMode(int fd) {
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    makeRaw(t);
    return ioctlRetry(fd, TCSETS2, &t);
}

int writeLineSettings(int fd, const LineSettings& settings, bool pseudoTerminal) {
    if (int e = checkLineSettings(settings)) return e;
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    settingsToTermios2(settings, t);
    return setTermiosChecked(fd, t, pseudoTerminal);
}

int readLineSettings(int fd, LineSettings& settings) {
    termios2 t{};
    if (int e = getTermios(fd, t)) return e;
    settings = settingsFromTermios2(t);
    return 0;
}

int writeParity(int fd, std::uint8_t parity, bool pseudoTerminal) {
    termios2 t{};
    if (parity > kParitySpace) return EINVAL;
    if (int e = getTermios(fd, t)) return e;
    setParityBits(t, parity);
    return setTermiosChecked(fd, t, pseudoTerminal);
}

}  // namespace quillon
