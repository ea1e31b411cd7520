// The port's rate as other programs see it while the device holds it: stty
// and every program on glibc's termios know only the CBAUD bits, so a rate
// that has a B-constant must be set as that constant, or they read the port
// as no known rate (0 baud). A rate without one goes in as BOTHER and still
// reads back as set. Read through the master, whose termios requests Linux
// answers from the slave's (the device's TIOCEXCL keeps a second open of the
// slave out for a plain user). This file includes glibc's <termios.h> and so
// must not include Termios2.h.
#include "PrintLineSettings.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <termios.h>

namespace quillon {
namespace {

using test::PtyPair;

std::shared_ptr<SerialDevice> openOk(const PtyPair& pty) {
    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    EXPECT_EQ(error, 0) << pty.slavePath();
    return device;
}

TEST(SerialDeviceRate, AStandardRateIsReadAsItsConstantThroughGlibc) {
    const struct {
        std::uint32_t rate;
        speed_t constant;
    } table[] = {{115200, B115200}, {9600, B9600}, {50, B50}, {921600, B921600}, {4000000, B4000000}};
    PtyPair pty;
    const auto device = openOk(pty);
    ASSERT_TRUE(device);
    for (const auto& row : table) {
        SCOPED_TRACE(row.rate);
        ASSERT_EQ(device->applySettings({row.rate, 8, kParityNone, kStopOne}), 0);
        termios t{};
        ASSERT_EQ(::tcgetattr(pty.master(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), row.constant);
        EXPECT_EQ(::cfgetispeed(&t), row.constant);
        LineSettings back;
        ASSERT_EQ(device->readSettings(back), 0);
        EXPECT_EQ(back.baudRate, row.rate);
    }
}

// Between and after standard rates: a rate without a constant is not
// rounded to a neighbour's, nor left at the constant set before it.
TEST(SerialDeviceRate, ARateWithoutAConstantStillReadsBackAsSet) {
    PtyPair pty;
    const auto device = openOk(pty);
    ASSERT_TRUE(device);
    for (const std::uint32_t rate : {115200u, 250000u, 9600u, 123456u, 115201u, 999999u}) {
        SCOPED_TRACE(rate);
        const LineSettings wanted{rate, 8, kParityNone, kStopTwo};
        ASSERT_EQ(device->applySettings(wanted), 0);
        LineSettings back;
        ASSERT_EQ(device->readSettings(back), 0);
        EXPECT_EQ(back, wanted);
    }
}

}  // namespace
}  // namespace quillon
