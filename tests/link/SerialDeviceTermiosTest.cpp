// What the device writes into the driver, read from its own descriptor: the
// raw mode at open and the framing bits a pseudo-terminal keeps. This file
// includes <asm/termbits.h> through Termios2.h and so must not include
// <termios.h>.
#include "OpenDescriptors.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "Termios2.h"

#include <gtest/gtest.h>

#include <sys/ioctl.h>

namespace quillon {
namespace {

using test::PtyPair;

class DeviceTermios : public ::testing::Test {
protected:
    void SetUp() override {
        int error = 0;
        device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
        const auto fds = test::descriptorsOpenOn(pty.slavePath());
        ASSERT_EQ(fds.size(), 1u);
        fd = fds.front();
    }
    termios2 current() const {
        termios2 t{};
        EXPECT_EQ(::ioctl(fd, TCGETS2, &t), 0);
        return t;
    }
    PtyPair pty;
    std::shared_ptr<SerialDevice> device;
    int fd = -1;
};

TEST_F(DeviceTermios, OpenSetsRawMode) {
    const termios2 t = current();
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INPCK | ISTRIP), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
}

TEST_F(DeviceTermios, ACustomRateGoesInAsBotherAndTheFramingBitsArePassedOn) {
    ASSERT_EQ(device->applySettings({250000, 7, kParityMark, kStopTwo}), 0);
    const termios2 t = current();
    EXPECT_EQ(t.c_cflag & CBAUD, static_cast<tcflag_t>(BOTHER));
    EXPECT_EQ(t.c_ospeed, 250000u);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR | CSTOPB), static_cast<tcflag_t>(PARODD | CMSPAR | CSTOPB));
    // The pseudo-terminal's own doing, which the read-back comparison allows.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
}

TEST_F(DeviceTermios, TheParityAloneFollowsEachChange) {
    ASSERT_EQ(device->applySettings({9600, 8, kParityNone, kStopTwo}), 0);
    const struct {
        std::uint8_t parity;
        tcflag_t bits;  // PARODD and CMSPAR; the pseudo-terminal drops PARENB
    } table[] = {{kParityMark, PARODD | CMSPAR}, {kParitySpace, CMSPAR}, {kParityOdd, PARODD},
                 {kParityEven, 0}, {kParityNone, 0}};
    for (const auto& row : table) {
        ASSERT_EQ(device->setParityAfterDrain(row.parity), 0);
        const termios2 t = current();
        EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), row.bits) << "parity " << int(row.parity);
        EXPECT_EQ(baudOfTermios2(t), 9600u);
        EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    }
}

// A port keeps the termios its previous program left; a pseudo-terminal
// keeps the flow-control bits too, set here through the master before the
// open. Each kind is cleared by the open.
TEST(DeviceTermiosAtOpen, NoFlowControlIsInheritedFromThePortsPreviousProgram) {
    const struct {
        const char* what;
        tcflag_t iflag;
        tcflag_t cflag;
    } table[] = {
        {"hardware, RTS/CTS", 0, CRTSCTS},
        {"XON/XOFF both ways, any byte restarting output", IXON | IXOFF | IXANY, 0},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        PtyPair pty;
        termios2 left{};
        ASSERT_EQ(::ioctl(pty.master(), TCGETS2, &left), 0);
        left.c_iflag |= row.iflag;
        left.c_cflag |= row.cflag;
        ASSERT_EQ(::ioctl(pty.master(), TCSETS2, &left), 0);
        termios2 before{};
        ASSERT_EQ(::ioctl(pty.master(), TCGETS2, &before), 0);
        ASSERT_EQ(before.c_iflag & row.iflag, row.iflag) << "the pseudo-terminal kept what was left";
        ASSERT_EQ(before.c_cflag & row.cflag, row.cflag) << "the pseudo-terminal kept what was left";

        int error = 0;
        auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
        termios2 after{};
        ASSERT_EQ(::ioctl(pty.master(), TCGETS2, &after), 0);
        EXPECT_EQ(after.c_iflag & (IXON | IXOFF | IXANY), 0u);
        EXPECT_EQ(after.c_cflag & CRTSCTS, 0u);
    }
}

}  // namespace
}  // namespace quillon
