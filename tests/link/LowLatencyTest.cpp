// The driver's low-latency flag through a recording fake of TIOCGSERIAL and
// TIOCSSERIAL: set at open where the driver has it, put back when the port
// is let go, and drivers without it or refusing it left alone.
#include "LowLatency.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using test::PtyPair;

class RecordingSerialInfo final : public SerialInfoIo {
public:
    RecordingSerialInfo(int getError, int setError, int flagsBefore)
        : m_getError(getError), m_setError(setError), flags(flagsBefore) {}
    int get(int, serial_struct& info) override {
        if (m_getError) return m_getError;
        info = {};
        info.flags = flags;
        return 0;
    }
    int set(int, const serial_struct& info) override {
        sets.push_back(info.flags);
        if (m_setError) return m_setError;
        flags = info.flags;
        return 0;
    }

    const int m_getError;
    const int m_setError;
    int flags;
    std::vector<int> sets;
};

struct LatencyCase {
    const char* what;
    int getError;
    int setError;
    int flagsBefore;
    std::vector<int> setsAtOpen;
    int flagsAfterClose;
};

void PrintTo(const LatencyCase& c, std::ostream* os) {
    *os << c.what;
}

class LowLatency : public ::testing::TestWithParam<LatencyCase> {};

TEST_P(LowLatency, SetAtOpenPutBackAtClose) {
    const LatencyCase& c = GetParam();
    PtyPair pty;
    RecordingSerialInfo io(c.getError, c.setError, c.flagsBefore);
    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error, io);
    ASSERT_NE(device, nullptr) << "the open never fails over the flag: " << error;
    EXPECT_EQ(io.sets, c.setsAtOpen);
    device.reset();
    EXPECT_EQ(io.flags, c.flagsAfterClose);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LowLatency,
    ::testing::Values(
        LatencyCase{"clear_flag_set_then_cleared_other_flags_kept", 0, 0, ASYNC_SKIP_TEST,
                    {ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY}, ASYNC_SKIP_TEST},
        LatencyCase{"already_set_left_set", 0, 0, ASYNC_LOW_LATENCY, {}, ASYNC_LOW_LATENCY},
        LatencyCase{"driver_without_serial_info_like_a_pty", ENOTTY, 0, 0, {}, 0},
        LatencyCase{"driver_refusing_the_change", 0, EPERM, 0, {ASYNC_LOW_LATENCY}, 0}),
    [](const auto& row) { return std::string(row.param.what); });

// The real ioctls, asked about a real pseudo-terminal: the call reaches the
// descriptor (not EBADF), asks for the serial info (a terminal answers
// TCGETS, not TIOCGSERIAL) and returns the errno, which is ENOTTY for a
// driver without serial info. So the open goes on without the flag.
TEST(LowLatencyOnAPty, ThePseudoTerminalHasNoSerialInfoAndTheOpenGoesOn) {
    PtyPair pty;
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << errno;
    ASSERT_EQ(::isatty(fd), 1);
    serial_struct info{};
    EXPECT_EQ(systemSerialInfo().get(fd, info), ENOTTY);
    EXPECT_EQ(systemSerialInfo().set(fd, info), ENOTTY);
    EXPECT_FALSE(setLowLatency(systemSerialInfo(), fd)) << "nothing to put back at close";
    ::close(fd);

    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    EXPECT_NE(device, nullptr) << error;
}

}  // namespace
}  // namespace quillon
