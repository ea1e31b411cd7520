// DTR, RTS, break and the input lines through the terminal device: on a
// pseudo-terminal as it is (no modem lines) and under the modem shim, a
// driver that has them.
#include "ModemShim.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace quillon {
namespace {

namespace shim = test::shim;
using test::PtyPair;
using Changes = std::vector<std::string>;

class DeviceModem : public ::testing::Test {
protected:
    void open(shim::Driver driver) {
        device.reset();
        shim::setDriver(driver);
        int error = 0;
        device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
    }
    void TearDown() override {
        device.reset();
        shim::setDriver(shim::Driver::None);
    }
    PtyPair pty;
    std::shared_ptr<SerialDevice> device;
};

TEST_F(DeviceModem, APseudoTerminalHasNoModemLinesButTakesABreak) {
    open(shim::Driver::None);
    unsigned lines = 99;
    ModemLineCounts counts;
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {
        {"raise DTR", device->setModemLines(kLineDtr, true)},
        {"drop RTS", device->setModemLines(kLineRts, false)},
        {"read the lines", device->readModemLines(lines)},
        {"wait for a change", device->waitModemLineChange(kInputLines)},
        {"read the change counts", device->readModemLineCounts(counts)},
    };
    for (const Case& c : cases) EXPECT_TRUE(driverLacksModemLines(c.error)) << c.name << ": errno " << c.error;
    EXPECT_EQ(lines, 0u);
    EXPECT_EQ(device->setBreak(true), 0);
    EXPECT_EQ(device->setBreak(false), 0);
}

TEST_F(DeviceModem, EachOutputLineIsRaisedAndDroppedOnItsOwn) {
    open(shim::Driver::Full);
    EXPECT_EQ(device->setModemLines(kLineDtr, true), 0);
    EXPECT_EQ(device->setModemLines(kLineRts, true), 0);
    EXPECT_EQ(device->setModemLines(kLineDtr, false), 0);
    // Input lines are not the device's to set; nothing asked, nothing sent.
    EXPECT_EQ(device->setModemLines(kLineCts | kLineRi, true), 0);
    EXPECT_EQ(device->setModemLines(0, false), 0);
    EXPECT_EQ(shim::changes(), (Changes{"dtr on", "rts on", "dtr off"}));
    EXPECT_EQ(shim::lines(), TIOCM_RTS);
}

TEST_F(DeviceModem, TheInputLinesReadAsTheirOwnBits) {
    open(shim::Driver::Full);
    struct Case {
        const char* name;
        int tiocm;
        unsigned expected;
    };
    const Case cases[] = {
        {"none", 0, 0},
        {"clear to send", TIOCM_CTS, kLineCts},
        {"data set ready", TIOCM_DSR, kLineDsr},
        {"carrier detect", TIOCM_CAR, kLineDcd},
        {"ring", TIOCM_RNG, kLineRi},
        {"all four", TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG, kInputLines},
    };
    for (const Case& c : cases) {
        shim::setInputLines(c.tiocm);
        unsigned lines = 99;
        EXPECT_EQ(device->readModemLines(lines), 0) << c.name;
        EXPECT_EQ(lines, c.expected) << c.name;
    }
    shim::setInputLines(0);
    ASSERT_EQ(device->setModemLines(kLineDtr, true), 0);
    unsigned lines = 0;
    ASSERT_EQ(device->readModemLines(lines), 0);
    EXPECT_EQ(lines, unsigned{kLineDtr}) << "the outputs read back too";
}

// Each count is the driver's own for its line, as TIOCGICOUNT lays them out.
TEST_F(DeviceModem, EachInputLineHasItsOwnChangeCount) {
    open(shim::Driver::Full);
    shim::setInputLines(TIOCM_CTS);
    shim::setInputLines(TIOCM_CTS | TIOCM_DSR);
    shim::setInputLines(TIOCM_CTS | TIOCM_DSR | TIOCM_CAR);
    shim::setInputLines(TIOCM_CTS | TIOCM_DSR | TIOCM_CAR | TIOCM_RNG);
    shim::setInputLines(TIOCM_DSR | TIOCM_CAR | TIOCM_RNG);
    shim::setInputLines(TIOCM_DSR | TIOCM_RNG);
    shim::setInputLines(TIOCM_DSR);
    ModemLineCounts counts;
    ASSERT_EQ(device->readModemLineCounts(counts), 0);
    EXPECT_EQ(counts, (ModemLineCounts{2, 1, 2, 2}));

    open(shim::Driver::NoCounters);
    EXPECT_TRUE(driverLacksModemLines(device->readModemLineCounts(counts))) << "a driver that keeps none";
}

TEST_F(DeviceModem, AClosePutsAnEndToABreakAndNothingTouchesTheLineAfter) {
    open(shim::Driver::Full);
    ASSERT_EQ(device->setBreak(true), 0);
    ASSERT_TRUE(shim::inBreak());
    device->markClosing();
    EXPECT_FALSE(shim::inBreak());
    EXPECT_EQ(device->setBreak(false), ECANCELED);
    EXPECT_EQ(device->setModemLines(kLineDtr, false), ECANCELED);
    unsigned lines = 0;
    EXPECT_EQ(device->readModemLines(lines), ECANCELED);
    EXPECT_EQ(device->waitModemLineChange(kInputLines), ECANCELED);
    ModemLineCounts counts;
    EXPECT_EQ(device->readModemLineCounts(counts), ECANCELED);
    EXPECT_EQ(shim::changes(), (Changes{"break on", "break off"}));
}

TEST_F(DeviceModem, ABreakEndedBeforeTheCloseIsNotEndedAgain) {
    open(shim::Driver::Full);
    ASSERT_EQ(device->setBreak(true), 0);
    ASSERT_EQ(device->setBreak(false), 0);
    device->markClosing();
    EXPECT_EQ(shim::changes(), (Changes{"break on", "break off"}));
}

}  // namespace
}  // namespace quillon
