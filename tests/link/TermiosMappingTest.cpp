// The line settings as termios2 fields, without a device. This file includes
// <asm/termbits.h> through Termios2.h and so must not include <termios.h>.
#include "PrintLineSettings.h"
#include "Termios2.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quillon {
namespace {

// A struct with every bit set that the mapping must not touch.
termios2 busyTermios() {
    // Zeroed first so that c_line and the c_cc entries not set below have defined values; several
    // tests compare whole structs with memcmp.
    termios2 t{};
    t.c_iflag = IXON | ICRNL;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG;
    // The size, parity and rate bits here are stale values the mapping has to replace, while
    // CRTSCTS, HUPCL and CREAD have to survive it. A mapping that only ORed its bits in would
    // leave PARENB set for 115200 baud without parity and fail.
    t.c_cflag = B9600 | CS7 | PARENB | CRTSCTS | HUPCL | CREAD;
    t.c_ispeed = 9600;
    t.c_ospeed = 9600;
    // Not zero, so that the raw mode test can see makeRaw change it.
    t.c_cc[VMIN] = 1;
    return t;
}

// Tries 4 sizes x 5 parities x 3 stop values = 60 combinations and keeps the ones
// checkLineSettings accepts. The loops step through the parity and stop constants by adding one,
// so those must stay consecutive.
std::vector<LineSettings> everyValidSetting(std::uint32_t baud) {
    std::vector<LineSettings> all;
    for (std::uint8_t size = 5; size <= 8; ++size)
        for (std::uint8_t parity = kParityNone; parity <= kParitySpace; ++parity)
            for (std::uint8_t stop = kStopOne; stop <= kStopTwo; ++stop) {
                const LineSettings s{baud, size, parity, stop};
                if (checkLineSettings(s) == 0) all.push_back(s);
            }
    return all;
}

struct FramingCase {
    LineSettings settings;
    tcflag_t framing;  // CSIZE, PARENB, PARODD, CMSPAR, CSTOPB
    tcflag_t rate;     // CBAUD: the rate's B-constant, BOTHER for one without
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FramingCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FramingCase& c, std::ostream* os) {
    PrintTo(c.settings, os);
}

class FramingBits : public ::testing::TestWithParam<FramingCase> {};

// Starts from a struct that already holds another framing and rate, and compares whole masks, so a
// bit left over from before fails just as a missing one does.
TEST_P(FramingBits, SettingsBecomeTheseBitsAndReadBackTheSame) {
    const auto& c = GetParam();
    termios2 t = busyTermios();
    ASSERT_EQ(settingsToTermios2(c.settings, t), 0);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR | CSTOPB), c.framing);
    EXPECT_EQ(t.c_cflag & CBAUD, c.rate);
    // A zero input rate field (B0) tells the kernel to use the output rate for input too.
    EXPECT_EQ(t.c_cflag & CIBAUD, 0u) << "input rate follows the output rate";
    // The speed fields carry the number even when the rate has a B-constant, so 9600 is expected
    // here as well as B9600 in CBAUD.
    EXPECT_EQ(t.c_ospeed, c.settings.baudRate);
    EXPECT_EQ(t.c_ispeed, c.settings.baudRate);
    EXPECT_EQ(settingsFromTermios2(t), c.settings);
}

// CMSPAR turns odd and even parity into mark and space: with PARODD it is mark, without it space.
// CSTOPB stands for 1.5 stop bits with CS5 and for two with the larger sizes, so reading it back
// depends on the size. A rate needs an exact B-constant: 115200 gives B115200, but 115201 gives
// BOTHER.
INSTANTIATE_TEST_SUITE_P(
    Table, FramingBits,
    ::testing::Values(FramingCase{{115200, 8, kParityNone, kStopOne}, CS8, B115200},
                      FramingCase{{9600, 7, kParityOdd, kStopOne}, CS7 | PARENB | PARODD, B9600},
                      FramingCase{{9600, 7, kParityEven, kStopOne}, CS7 | PARENB, B9600},
                      FramingCase{{9600, 8, kParityMark, kStopOne}, CS8 | PARENB | CMSPAR | PARODD, B9600},
                      FramingCase{{9600, 8, kParitySpace, kStopOne}, CS8 | PARENB | CMSPAR, B9600},
                      FramingCase{{300, 6, kParityNone, kStopTwo}, CS6 | CSTOPB, B300},
                      FramingCase{{110, 5, kParityNone, kStopOneAndHalf}, CS5 | CSTOPB, B110},
                      FramingCase{{110, 5, kParityEven, kStopOne}, CS5 | PARENB, B110},
                      FramingCase{{50, 8, kParityNone, kStopOne}, CS8, B50},
                      FramingCase{{4000000, 8, kParityNone, kStopOne}, CS8, B4000000},
                      FramingCase{{250000, 8, kParityNone, kStopTwo}, CS8 | CSTOPB, BOTHER},
                      FramingCase{{115201, 8, kParityNone, kStopOne}, CS8, BOTHER},
                      FramingCase{{1, 8, kParityNone, kStopOne}, CS8, BOTHER},
                      FramingCase{{999999, 8, kParityNone, kStopOne}, CS8, BOTHER}));

// The valid combinations at one rate are each written into a fresh busy struct, so no result rests
// on the bits of the one before.
TEST(TermiosMapping, EveryValidSettingRoundTripsAndLeavesTheOtherFieldsAlone) {
    for (const auto& s : everyValidSetting(57600)) {
        termios2 t = busyTermios();
        const termios2 before = t;
        ASSERT_EQ(settingsToTermios2(s, t), 0);
        EXPECT_EQ(settingsFromTermios2(t), s);
        EXPECT_EQ(t.c_iflag, before.c_iflag);
        EXPECT_EQ(t.c_oflag, before.c_oflag);
        EXPECT_EQ(t.c_lflag, before.c_lflag);
        EXPECT_EQ(t.c_cflag & (CRTSCTS | HUPCL | CREAD), before.c_cflag & (CRTSCTS | HUPCL | CREAD));
        EXPECT_EQ(std::memcmp(t.c_cc, before.c_cc, sizeof t.c_cc), 0);
    }
    // 4 sizes x 5 parities x (one stop bit, plus 1.5 with 5 bits or 2 with 6-8).
    EXPECT_EQ(everyValidSetting(57600).size(), 4u * 5u * 2u);
}

class RefusedSettings : public ::testing::TestWithParam<LineSettings> {};

// The refusal has to come before the first field is written. A caller may therefore go on using
// its struct after EINVAL, and the memcmp over the whole struct holds the mapping to that.
TEST_P(RefusedSettings, AreEinvalAndLeaveTheStructAsItWas) {
    termios2 t = busyTermios();
    const termios2 before = t;
    EXPECT_EQ(checkLineSettings(GetParam()), EINVAL);
    EXPECT_EQ(settingsToTermios2(GetParam(), t), EINVAL);
    EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0);
}

// Besides sizes outside 5 to 8 and unknown parity or stop values, the table covers the pairing
// rule: 1.5 stop bits go only with 5 data bits, and two stop bits never with 5. Parity has no say
// in this, hence the rows that repeat a pairing with another parity.
INSTANTIATE_TEST_SUITE_P(
    EveryRefusal, RefusedSettings,
    ::testing::Values(LineSettings{0, 8, kParityNone, kStopOne},        // B0 would hang up
                      LineSettings{9600, 4, kParityNone, kStopOne},     // offered by the list
                      LineSettings{9600, 3, kParityNone, kStopOne},
                      LineSettings{9600, 9, kParityNone, kStopOne},
                      LineSettings{9600, 8, 5, kStopOne},
                      LineSettings{9600, 8, kParityNone, 3},
                      LineSettings{9600, 6, kParityNone, kStopOneAndHalf},
                      LineSettings{9600, 7, kParityEven, kStopOneAndHalf},
                      LineSettings{9600, 8, kParityNone, kStopOneAndHalf},
                      LineSettings{9600, 5, kParityNone, kStopTwo},
                      LineSettings{9600, 5, kParityMark, kStopTwo},
                      LineSettings{9600, 4, kParityNone, kStopOneAndHalf}));

// For the B-constants c_ospeed is still zero, so the rate can only come from the CBAUD bits. With
// BOTHER those bits name no rate and c_ospeed has to supply it.
TEST(TermiosMapping, BaudRateOfBConstantsAndOfBother) {
    termios2 t{};
    t.c_cflag = B9600;
    EXPECT_EQ(baudOfTermios2(t), 9600u);
    t.c_cflag = B4000000;
    EXPECT_EQ(baudOfTermios2(t), 4000000u);
    t.c_cflag = BOTHER;
    t.c_ospeed = 250000;
    EXPECT_EQ(baudOfTermios2(t), 250000u);
}

TEST(TermiosMapping, ParityAloneChangesOnlyTheParityBits) {
    termios2 t = busyTermios();
    ASSERT_EQ(settingsToTermios2({19200, 8, kParityNone, kStopTwo}, t), 0);
    for (std::uint8_t parity = kParityNone; parity <= kParitySpace; ++parity) {
        // A fresh copy for each parity, so that a bit setParityBits fails to clear cannot be
        // hidden or caused by the previous round.
        termios2 changed = t;
        ASSERT_EQ(setParityBits(changed, parity), 0);
        EXPECT_EQ(settingsFromTermios2(changed), (LineSettings{19200, 8, parity, kStopTwo}));
        EXPECT_EQ(changed.c_cflag & ~(PARENB | PARODD | CMSPAR), t.c_cflag & ~(PARENB | PARODD | CMSPAR));
    }
    termios2 refused = t;
    EXPECT_EQ(setParityBits(refused, 5), EINVAL);
    EXPECT_EQ(std::memcmp(&refused, &t, sizeof t), 0);
}

TEST(TermiosMapping, RawModePassesEveryByteAndReturnsAtOnce) {
    termios2 t = busyTermios();
    // Adds the flags busyTermios leaves out, so that every input and local flag checked below is
    // set beforehand and its clearing really is tested.
    t.c_iflag |= IXOFF | INPCK | ISTRIP | INLCR | IGNCR | BRKINT | PARMRK;
    t.c_lflag |= IEXTEN | ECHONL;
    makeRaw(t);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | INPCK | BRKINT | PARMRK), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
    // CREAD was set before, but CLOCAL was not, so makeRaw has to add it. With CLOCAL the modem
    // control lines are ignored.
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    // With VMIN and VTIME both zero a read returns at once with whatever is queued, even if that
    // is nothing.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    // The line settings are not raw mode's business.
    EXPECT_EQ(settingsFromTermios2(t), settingsFromTermios2(busyTermios()));
}

// The program has no flow-control setting, so none that a port's previous
// program left may stay: each kind alone, and all together, is cleared, and
// nothing else of the struct moves with it.
TEST(TermiosMapping, RawModeClearsEveryFlowControlLeftBehind) {
    const struct {
        const char* what;
        tcflag_t iflag;
        tcflag_t cflag;
    } table[] = {
        {"hardware, RTS/CTS", 0, CRTSCTS},
        {"XON/XOFF on output", IXON, 0},
        {"XON/XOFF on input", IXOFF, 0},
        {"any byte restarts output", IXON | IXANY, 0},
        {"every kind at once", IXON | IXOFF | IXANY, CRTSCTS},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        // The baseline has to lose IXON and CRTSCTS first, because busyTermios sets both.
        // Otherwise the row for IXOFF would test three kinds together instead of one alone.
        termios2 plain = busyTermios();
        plain.c_iflag &= ~(IXON | IXOFF | IXANY);
        plain.c_cflag &= ~CRTSCTS;
        termios2 left = plain;
        left.c_iflag |= row.iflag;
        left.c_cflag |= row.cflag;
        makeRaw(plain);
        makeRaw(left);
        EXPECT_EQ(left.c_iflag & (IXON | IXOFF | IXANY), 0u);
        EXPECT_EQ(left.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(std::memcmp(&left, &plain, sizeof left), 0) << "raw mode depends on nothing but the flow control";
    }
}

// The two results are what termiosHolds should return with its last argument false (serial) and
// true (pseudo-terminal).
struct HoldsCase {
    const char* what;
    tcflag_t cflagGot;     // framing bits read back
    std::uint32_t baudGot;
    bool heldBySerial;
    bool heldByPseudoTerminal;
};

void PrintTo(const HoldsCase& c, std::ostream* os) {
    *os << c.what;
}

class ReadBack : public ::testing::TestWithParam<HoldsCase> {};

// Written: 250000 baud, 7 data bits, mark parity, two stop bits.
TEST_P(ReadBack, ComparesWhatTheDriverCanHold) {
    termios2 wanted{};
    ASSERT_EQ(settingsToTermios2({250000, 7, kParityMark, kStopTwo}, wanted), 0);
    termios2 got = wanted;
    // Only the framing bits are exchanged. CBAUD stays BOTHER, since 250000 has no B-constant, so
    // the number put into c_ospeed is the rate compared.
    got.c_cflag = (got.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB)) | GetParam().cflagGot;
    got.c_ospeed = GetParam().baudGot;
    EXPECT_EQ(termiosHolds(wanted, got, false), GetParam().heldBySerial) << GetParam().what;
    EXPECT_EQ(termiosHolds(wanted, got, true), GetParam().heldByPseudoTerminal) << GetParam().what;
}

// A pseudo-terminal is forgiven a changed size and a cleared PARENB, but not a lost CMSPAR or
// CSTOPB. The rate counts for both: 2 % of 250000 is 5000, so 230400 lies far below the lowest
// rate taken, 245000.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBack,
    ::testing::Values(
        HoldsCase{"all taken", CS7 | PARENB | PARODD | CMSPAR | CSTOPB, 250000, true, true},
        HoldsCase{"pty: 8 bits, PARENB cleared", CS8 | PARODD | CMSPAR | CSTOPB, 250000, false, true},
        HoldsCase{"rate changed", CS7 | PARENB | PARODD | CMSPAR | CSTOPB, 230400, false, false},
        HoldsCase{"no mark/space support", CS7 | PARENB | PARODD | CSTOPB, 250000, false, false},
        HoldsCase{"one stop bit only", CS7 | PARENB | PARODD | CMSPAR, 250000, false, false},
        HoldsCase{"data bits changed", CS8 | PARENB | PARODD | CMSPAR | CSTOPB, 250000, false, true}));

struct BaudCase {
    const char* what;
    std::uint32_t wanted;
    std::uint32_t got;
    bool held;
};

void PrintTo(const BaudCase& c, std::ostream* os) {
    *os << c.what;
}

class BaudReadBack : public ::testing::TestWithParam<BaudCase> {};

// Written: the wanted rate with the framing of the default settings (115200
// as its B-constant); read back: the rate the driver made of it, as a number
// (BOTHER), as the kernel reports a rate that is not the one asked for.
TEST_P(BaudReadBack, IsTakenWithinTwoPercent) {
    const auto& c = GetParam();
    EXPECT_EQ(baudRateHolds(c.wanted, c.got), c.held);
    termios2 wanted{};
    ASSERT_EQ(settingsToTermios2({c.wanted, 8, kParityNone, kStopOne}, wanted), 0);
    termios2 got = wanted;
    got.c_cflag = (got.c_cflag & ~CBAUD) | BOTHER;
    got.c_ospeed = c.got;
    EXPECT_EQ(termiosHolds(wanted, got, false), c.held);
    EXPECT_EQ(termiosHolds(wanted, got, true), c.held);
}

// The tolerance is a share of the wanted rate, and its edges still count: 2 % of 115200 is 2304,
// so 112896 to 117504 is held. For 49 baud it is 0.98, so being off by 1 is already too much. For
// 999999 it is 19999.98, and 1019998 is 19999 above.
INSTANTIATE_TEST_SUITE_P(
    Table, BaudReadBack,
    ::testing::Values(BaudCase{"exact", 115200, 115200, true},
                      BaudCase{"CP210x rounds 115200 up", 115200, 115384, true},
                      BaudCase{"PL2303 rounds 56000 up", 56000, 56074, true},
                      BaudCase{"rounded down", 250000, 246913, true},
                      BaudCase{"2 % above: the edge", 115200, 117504, true},
                      BaudCase{"just beyond 2 % above", 115200, 117505, false},
                      BaudCase{"2 % below: the edge", 115200, 112896, true},
                      BaudCase{"just beyond 2 % below", 115200, 112895, false},
                      BaudCase{"left at the old rate", 250000, 38400, false},
                      BaudCase{"a low rate has no room to round", 49, 50, false},
                      BaudCase{"the top rate", 999999, 1019998, true},
                      BaudCase{"a B-constant not known", 9600, 0, false}));

// The rate is compared, whichever form the driver reads it back in: a
// B-constant asked for and read back as a number, or a number read back as
// the B-constant the kernel found it near.
TEST(TermiosMapping, ARateReadBackInTheOtherFormIsStillHeld) {
    termios2 wanted{};
    ASSERT_EQ(settingsToTermios2({115200, 8, kParityNone, kStopOne}, wanted), 0);
    termios2 got = wanted;
    got.c_cflag = (got.c_cflag & ~CBAUD) | BOTHER;
    got.c_ospeed = 115384;
    EXPECT_TRUE(termiosHolds(wanted, got, false));

    ASSERT_EQ(settingsToTermios2({115300, 8, kParityNone, kStopOne}, wanted), 0);
    ASSERT_EQ(wanted.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
    got = wanted;
    got.c_cflag = (got.c_cflag & ~CBAUD) | B115200;
    // With c_ospeed zero the rate can only be taken from B115200. It is 100 below the wanted
    // 115300, well within the 2306 allowed; a comparison of the c_ospeed fields would refuse it.
    got.c_ospeed = 0;
    EXPECT_TRUE(termiosHolds(wanted, got, false));
}

}  // namespace
}  // namespace quillon
