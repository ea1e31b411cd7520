// A closed port's output still leaves: the drain holds the device while its
// driver still has bytes to send, for as long as they take at the line's
// rate plus a margin, and never for a device that went away.
#include "FakeDevice.h"
#include "PortDrain.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillon {
namespace {

using std::chrono::milliseconds;
using test::FakeDevice;
using test::kWaitGuardMs;

struct LimitCase {
    const char* name;
    int pending;
    LineSettings settings;
    milliseconds limit;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class DrainLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(DrainLimit, IsTheTimeOnTheWirePlusTheMarginAtMostTwoSeconds) {
    EXPECT_EQ(closingDrainLimit(GetParam().pending, GetParam().settings), GetParam().limit);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DrainLimit,
    ::testing::Values(
        // 10 bits a byte: 100 bytes take 8.7 ms at 115200, rounded up.
        LimitCase{"Fast8N1", 100, {115200, 8, kParityNone, kStopOne}, milliseconds(109)},
        LimitCase{"NothingPending", 0, {9600, 8, kParityNone, kStopOne}, milliseconds(100)},
        // 12 bits a byte with parity and two stop bits: 1000 bytes, 1250 ms.
        LimitCase{"SlowWithParityAndTwoStopBits", 1000, {9600, 8, kParityEven, kStopTwo}, milliseconds(1350)},
        // 5 data bits and 1.5 stop bits: 7.5 bits a byte, 75 ms for 1000 at 100000.
        LimitCase{"OneAndAHalfStopBits", 1000, {100000, 5, kParityNone, kStopOneAndHalf}, milliseconds(175)},
        LimitCase{"CappedAtTwoSeconds", 4096, {1200, 8, kParityNone, kStopOne}, milliseconds(2000)},
        LimitCase{"NoRateMeansTheLongest", 1, {0, 8, kParityNone, kStopOne}, milliseconds(2000)}),
    [](const auto& row) { return std::string(row.param.name); });

// A device handed to the drain, and whether the drain still holds it.
struct Handed {
    std::weak_ptr<FakeDevice> device;
    bool held() const { return !device.expired(); }
};

Handed hand(PortDrain& drain, int unsent, int error, const LineSettings& settings) {
    auto device = std::make_shared<FakeDevice>();
    device->setUnsent(unsent, error);
    device->markClosing();
    Handed h{device};
    drain.add(std::move(device), settings);
    return h;
}

TEST(PortDrain, HoldsTheDeviceUntilItsOutputHasLeft) {
    PortDrain drain;
    // 4096 bytes at 9600: the limit is the longest, two seconds.
    auto device = std::make_shared<FakeDevice>();
    device->setUnsent(4096);
    device->markClosing();
    std::weak_ptr<FakeDevice> watched = device;
    FakeDevice& fake = *device;
    drain.add(std::move(device), {9600, 8, kParityNone, kStopOne});
    // Looked at once more after the first look: still held while bytes wait.
    ASSERT_TRUE(fake.waitFor([](const test::FakeDeviceState& s) { return s.outputQueuedCalls >= 2; }));
    EXPECT_FALSE(watched.expired()) << "let go while its output was still queued";
    fake.setUnsent(0);
    EXPECT_TRUE(drain.waitIdle(kWaitGuardMs));
    EXPECT_TRUE(watched.expired()) << "held after its output had left";
}

TEST(PortDrain, LetsGoWhenTheBytesHadTheirTime) {
    PortDrain drain;
    // 10 bytes at 115200 stuck in the driver (a line held by the device):
    // given about 101 ms, then let go, the bytes still there.
    const Handed h = hand(drain, 10, 0, {115200, 8, kParityNone, kStopOne});
    EXPECT_TRUE(drain.waitIdle(kWaitGuardMs));
    EXPECT_FALSE(h.held());
}

TEST(PortDrain, NeverWaitsForADeviceThatWentAway) {
    PortDrain drain;
    auto device = std::make_shared<FakeDevice>();
    device->setUnsent(4096, EIO);
    device->markClosing();
    const auto keep = device;  // to read its record after the drain let go
    drain.add(std::move(device), {9600, 8, kParityNone, kStopOne});
    EXPECT_TRUE(drain.waitIdle(kWaitGuardMs));
    EXPECT_EQ(keep->state().outputQueuedCalls, 1) << "looked once, found it gone, let go";
}

TEST(PortDrain, DrainsOfSeveralClosesEachEndAndTheNextStillWorks) {
    PortDrain drain;
    const Handed first = hand(drain, 10, 0, {115200, 8, kParityNone, kStopOne});
    const Handed second = hand(drain, 0, 0, {115200, 8, kParityNone, kStopOne});
    drain.add(nullptr, {});
    EXPECT_TRUE(drain.waitIdle(kWaitGuardMs));
    EXPECT_FALSE(first.held());
    EXPECT_FALSE(second.held());
    // The ended drains are joined as the next comes.
    const Handed third = hand(drain, 10, 0, {115200, 8, kParityNone, kStopOne});
    EXPECT_TRUE(drain.waitIdle(kWaitGuardMs));
    EXPECT_FALSE(third.held());
}

}  // namespace
}  // namespace quillon
