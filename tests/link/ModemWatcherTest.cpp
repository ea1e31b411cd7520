// The watch of the input lines on a terminal device: what it reports, and
// that stop() ends it also while it waits inside the driver, where nothing
// but a signal reaches it.
#include "ModemShim.h"
#include "ModemWatcher.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace quillon {
namespace {

namespace shim = test::shim;
using test::kGuardMs;
using test::PtyPair;

// What the watcher reported, for the test thread to wait on.
class Reports {
public:
    ModemWatcher::Report sink() {
        return [this](const ModemLineState& state) {
            std::lock_guard lock(m_mutex);
            m_states.push_back(state);
            m_changed.notify_all();
        };
    }
    bool waitCount(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_states.size() >= n; });
    }
    std::vector<ModemLineState> states() {
        std::lock_guard lock(m_mutex);
        return m_states;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<ModemLineState> m_states;
};

// Until the watcher waits in the driver, or the guard runs out.
bool waitForWaiters(int n) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (shim::waiters() != n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class ModemWatcherTest : public ::testing::Test {
protected:
    void open(shim::Driver driver, int inputs = 0) {
        shim::setDriver(driver);
        shim::setInputLines(inputs);
        int error = 0;
        device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
    }
    void TearDown() override {
        watcher.stop();
        device.reset();
        shim::setDriver(shim::Driver::None);
    }
    PtyPair pty;
    std::shared_ptr<SerialDevice> device;
    Reports reports;
    ModemWatcher watcher;
};

TEST_F(ModemWatcherTest, ReportsTheLinesAtStartAndAfterEachChange) {
    open(shim::Driver::Full, TIOCM_CTS);
    watcher.start(device, reports.sink());
    ASSERT_TRUE(reports.waitCount(1));
    ASSERT_TRUE(waitForWaiters(1));
    shim::setInputLines(TIOCM_DSR | TIOCM_CAR);
    ASSERT_TRUE(reports.waitCount(2));
    ASSERT_TRUE(waitForWaiters(1));
    shim::setInputLines(TIOCM_DSR | TIOCM_CAR | TIOCM_RNG);
    ASSERT_TRUE(reports.waitCount(3));
    const std::vector<ModemLineState> expected = {
        {true, kLineCts},
        {true, kLineDsr | kLineDcd},
        {true, kLineDsr | kLineDcd | kLineRi},
    };
    EXPECT_EQ(reports.states(), expected);
}

TEST_F(ModemWatcherTest, StopEndsAWaitInsideTheDriverAndNothingIsReportedAfter) {
    open(shim::Driver::Full, TIOCM_DSR);
    watcher.start(device, reports.sink());
    ASSERT_TRUE(reports.waitCount(1));
    ASSERT_TRUE(waitForWaiters(1));
    watcher.stop();
    EXPECT_EQ(shim::waiters(), 0);
    EXPECT_FALSE(watcher.running());
    shim::setInputLines(TIOCM_CTS);
    EXPECT_EQ(reports.states().size(), 1u);
}

// The signal that ends the wait can come just before the thread enters it;
// stop() must still end the thread, every time.
TEST_F(ModemWatcherTest, StopEndsTheWatchWhereverItHasGot) {
    open(shim::Driver::Full, TIOCM_CTS);
    for (int i = 0; i < 200; ++i) {
        watcher.start(device, [](const ModemLineState&) {});
        if (i % 2) std::this_thread::yield();
        watcher.stop();
        ASSERT_EQ(shim::waiters(), 0) << "round " << i;
    }
}

TEST_F(ModemWatcherTest, ADriverWithoutModemLinesIsReportedOnceAsNotKnown) {
    open(shim::Driver::None);
    watcher.start(device, reports.sink());
    ASSERT_TRUE(reports.waitCount(1));
    watcher.stop();
    ASSERT_EQ(reports.states().size(), 1u);
    EXPECT_FALSE(reports.states().front().known);
}

TEST_F(ModemWatcherTest, ADriverThatCannotWaitIsReadOnceAndLeftAlone) {
    open(shim::Driver::NoWait, TIOCM_CAR);
    watcher.start(device, reports.sink());
    ASSERT_TRUE(reports.waitCount(1));
    shim::setInputLines(TIOCM_CTS);
    watcher.stop();
    EXPECT_EQ(reports.states(), (std::vector<ModemLineState>{{true, kLineDcd}}));
    EXPECT_EQ(readModemLineState(*device), (ModemLineState{true, kLineCts})) << "a read on request sees the change";
}

TEST_F(ModemWatcherTest, AClosedDeviceReadsAsNotKnown) {
    open(shim::Driver::Full, TIOCM_CTS);
    device->markClosing();
    EXPECT_EQ(readModemLineState(*device), ModemLineState{});
}

}  // namespace
}  // namespace quillon
