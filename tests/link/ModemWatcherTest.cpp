// The watch of the input lines on a terminal device: what it reports (also a
// change in the gap before a wait, and a ring an 8250 counts only at its
// end), how it follows a driver or a signal handler that leave it no wait,
// and that stop() ends it also while it waits inside the driver, and lets it
// go, reporting nothing more, where nothing ends that wait.
#include "ModemShim.h"
#include "ModemWatcher.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <sys/ioctl.h>
#include <thread>
#include <vector>

namespace quillon {

// Failures name the lines, not the bytes.
void PrintTo(const ModemLineReport& r, std::ostream* out) {
    *out << "{";
    if (!r.state.known) *out << "not known, errno " << r.state.error;
    else *out << "lines 0x" << std::hex << r.state.lines << std::dec;
    if (r.rang) *out << ", rang";
    if (r.polled) *out << ", polled";
    *out << "}";
}

namespace {

namespace shim = test::shim;
using test::kGuardMs;
using test::PtyPair;
using namespace std::chrono_literals;
using Reports = std::vector<ModemLineReport>;

// What the watcher reported, for the test thread to wait on.
class Recorder {
public:
    ModemWatcher::Report sink() {
        return [this](const ModemLineReport& report) {
            std::lock_guard lock(m_mutex);
            m_reports.push_back(report);
            m_changed.notify_all();
        };
    }
    bool waitCount(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_reports.size() >= n; });
    }
    Reports reports() {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Reports m_reports;
};

// Until `done` holds, or the guard runs out.
template <class Done>
bool waitUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Until the watcher waits in the driver, or the guard runs out.
bool waitForWaiters(int n) {
    return waitUntil([n] { return shim::waiters() == n; });
}

ModemLineReport lines(unsigned on, bool polled = false) {
    return {{true, on, 0}, false, polled};
}

// Fast reads where the watch reads on a pace, so no test waits a second.
constexpr ModemWatchTiming kFast{20ms, 1000ms};

class ModemWatcherTest : public ::testing::Test {
protected:
    void open(shim::Driver driver, int inputs = 0) {
        // The same port again: the last opening lets it go first.
        device.reset();
        shim::setDriver(driver);
        shim::setInputLines(inputs);
        int error = 0;
        device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
    }
    void TearDown() override {
        stop();
        device.reset();
        shim::setDriver(shim::Driver::None);
    }
    // stop() on a thread of its own, so that a stop that does not end fails
    // the test within seconds. It is then ended the only way left, by a line
    // change that ends the driver's wait.
    bool stop() {
        auto done = std::async(std::launch::async, [this] { watcher->stop(); });
        if (done.wait_for(5s) == std::future_status::ready) return true;
        ADD_FAILURE() << "stop() did not return within 5 s";
        shim::setWaitsRestart(false);
        while (done.wait_for(10ms) != std::future_status::ready) shim::setInputLines(shim::lines() ^ TIOCM_CTS);
        return false;
    }
    PtyPair pty;
    std::shared_ptr<SerialDevice> device;
    Recorder recorder;
    std::unique_ptr<ModemWatcher> watcher = std::make_unique<ModemWatcher>(kFast);
};

TEST_F(ModemWatcherTest, ReportsTheLinesAtStartAndAfterEachChange) {
    for (shim::Driver driver : {shim::Driver::Full, shim::Driver::NoCounters}) {
        SCOPED_TRACE(driver == shim::Driver::Full ? "change counts" : "no change counts");
        Recorder seen;
        open(driver, TIOCM_CTS);
        watcher->start(device, seen.sink());
        ASSERT_TRUE(seen.waitCount(1));
        ASSERT_TRUE(waitForWaiters(1));
        shim::setInputLines(TIOCM_DSR | TIOCM_CAR);
        ASSERT_TRUE(seen.waitCount(2));
        ASSERT_TRUE(waitForWaiters(1));
        shim::setInputLines(TIOCM_DSR | TIOCM_CAR | TIOCM_RNG);
        ASSERT_TRUE(seen.waitCount(3));
        ASSERT_TRUE(stop());
        EXPECT_EQ(seen.reports(), (Reports{lines(kLineCts), lines(kLineDsr | kLineDcd),
                                                lines(kLineDsr | kLineDcd | kLineRi)}));
    }
}

// The driver's wait counts from its own start: a change after the read and
// before the wait is seen by the look in between, or not until the next
// change. Once after the first read, once after a read that a change woke.
TEST_F(ModemWatcherTest, AChangeRightAfterAReadIsReportedWithoutWaitingForTheNext) {
    for (shim::Driver driver : {shim::Driver::Full, shim::Driver::NoCounters}) {
        SCOPED_TRACE(driver == shim::Driver::Full ? "change counts" : "no change counts");
        Recorder seen;
        open(driver, TIOCM_CTS);
        shim::changeAfterNextRead(TIOCM_DSR);
        watcher->start(device, seen.sink());
        ASSERT_TRUE(seen.waitCount(2)) << "the change after the first read";
        ASSERT_TRUE(waitForWaiters(1));
        shim::changeAfterNextRead(TIOCM_CAR);
        shim::setInputLines(TIOCM_CTS | TIOCM_DSR);
        ASSERT_TRUE(seen.waitCount(4)) << "the change after a later read";
        ASSERT_TRUE(stop());
        EXPECT_EQ(seen.reports(),
                  (Reports{lines(kLineCts), lines(kLineDsr), lines(kLineCts | kLineDsr), lines(kLineDcd)}));
    }
}

TEST_F(ModemWatcherTest, ARingIsReportedAlsoWhereOnlyItsTrailingEdgeIsCounted) {
    struct Case {
        const char* name;
        shim::Driver driver;
        Reports expected;
    };
    const ModemLineReport rang{{true, 0, 0}, true, false};
    const Case cases[] = {
        // The leading edge wakes no wait, the read after the trailing one
        // shows RI off: only the count tells.
        {"8250", shim::Driver::Uart8250, {lines(0), rang}},
        {"both edges counted", shim::Driver::Full, {lines(0), lines(kLineRi), lines(0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder seen;
        open(c.driver);
        watcher->start(device, seen.sink());
        ASSERT_TRUE(seen.waitCount(1));
        ASSERT_TRUE(waitForWaiters(1));
        shim::setInputLines(TIOCM_RNG);
        // Where the leading edge wakes the wait, the watch reads RI on before
        // it ends; where not, the wait goes on.
        if (c.driver == shim::Driver::Full) {
            ASSERT_TRUE(seen.waitCount(2));
        }
        ASSERT_TRUE(waitForWaiters(1));
        shim::setInputLines(0);
        ASSERT_TRUE(seen.waitCount(c.expected.size()));
        ASSERT_TRUE(waitForWaiters(1));
        ASSERT_TRUE(stop());
        EXPECT_EQ(seen.reports(), c.expected);
    }
}

TEST_F(ModemWatcherTest, ADriverThatCannotWaitIsReadOnAPaceNoFasterAndOnlyChangesAreReported) {
    open(shim::Driver::NoWait, TIOCM_CAR);
    watcher->start(device, recorder.sink());
    ASSERT_TRUE(recorder.waitCount(2));
    EXPECT_EQ(recorder.reports(), (Reports{lines(kLineDcd), lines(kLineDcd, true)}))
        << "the refused wait is told as the way the lines are followed";
    // Reads go on with nothing to report.
    const auto gets = [] {
        std::vector<std::chrono::steady_clock::time_point> at;
        for (const shim::Call& c : shim::calls())
            if (c.what == "get") at.push_back(c.at);
        return at;
    };
    const std::size_t before = gets().size();
    ASSERT_TRUE(waitUntil([&] { return gets().size() >= before + 4; }));
    EXPECT_EQ(recorder.reports().size(), 2u);
    shim::setInputLines(TIOCM_CTS);
    ASSERT_TRUE(recorder.waitCount(3));
    EXPECT_EQ(recorder.reports().back(), lines(kLineCts, true));
    ASSERT_TRUE(stop());
    // From the first paced read on, never two reads closer than the pace.
    const auto at = gets();
    for (std::size_t i = before + 1; i < at.size(); ++i)
        EXPECT_GE(at[i] - at[i - 1], kFast.readEvery) << "read " << i;
}

// The wake-up signal's handler as another part of the process may leave it.
// The shim's wait restarts under the restarting handler, as the kernel's does.
TEST_F(ModemWatcherTest, AWakeSignalHandlerNotOursMakesTheWatchReadOnAPace) {
    open(shim::Driver::Full, TIOCM_CTS);
    // The first start installs ours.
    watcher->start(device, [](const ModemLineReport&) {});
    ASSERT_TRUE(stop());
    struct sigaction ours {};
    ASSERT_EQ(::sigaction(SIGRTMIN + 4, nullptr, &ours), 0);

    struct Case {
        const char* name;
        void (*handler)(int);
        int flags;
    };
    const Case cases[] = {
        {"a handler that restarts calls", [](int) {}, SA_RESTART},
        {"ignored", SIG_IGN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(shim::Driver::Full, TIOCM_CTS);
        shim::setWaitsRestart(true);
        struct sigaction theirs {};
        theirs.sa_handler = c.handler;
        theirs.sa_flags = c.flags;
        sigemptyset(&theirs.sa_mask);
        ASSERT_EQ(::sigaction(SIGRTMIN + 4, &theirs, nullptr), 0);
        Recorder seen;
        watcher->start(device, seen.sink());
        ASSERT_TRUE(seen.waitCount(1));
        shim::setInputLines(TIOCM_DSR);
        ASSERT_TRUE(seen.waitCount(2));
        const bool stopped = stop();
        ::sigaction(SIGRTMIN + 4, &ours, nullptr);
        ASSERT_TRUE(stopped);
        EXPECT_EQ(seen.reports(), (Reports{lines(kLineCts, true), lines(kLineDsr, true)}));
        EXPECT_EQ(shim::waiters(), 0) << "the watch never waited in the driver";
    }
}

// The default action of a real-time signal ends the process: the watch must
// neither wait where only that signal would end the wait, nor send it.
TEST_F(ModemWatcherTest, AWakeSignalHandlerResetToTheDefaultDoesNotEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    open(shim::Driver::Full, TIOCM_CTS);
    watcher->start(device, [](const ModemLineReport&) {});
    ASSERT_TRUE(stop());
    EXPECT_EXIT(
        {
            std::signal(SIGRTMIN + 4, SIG_DFL);
            watcher->start(device, recorder.sink());
            const bool reported = recorder.waitCount(1);
            watcher->stop();
            std::exit(reported && recorder.reports().front() == lines(kLineCts, true) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// What the join alone does not guarantee: that the signal ended the wait
// (stop() would otherwise have let the thread go, still waiting, after its
// bound), and that the device was let go with it.
TEST_F(ModemWatcherTest, StopEndsAWaitInsideTheDriver) {
    open(shim::Driver::Full, TIOCM_DSR);
    watcher = std::make_unique<ModemWatcher>();
    watcher->start(device, recorder.sink());
    ASSERT_TRUE(recorder.waitCount(1));
    ASSERT_TRUE(waitForWaiters(1));
    ASSERT_TRUE(stop());
    EXPECT_EQ(shim::waiters(), 0) << "the wait ended";
    EXPECT_EQ(device.use_count(), 1) << "the thread let go of the device";
    EXPECT_FALSE(watcher->running());
}

// The signal that ends the wait can come just before the thread enters it;
// stop() must still end the thread, every time, rather than let it go.
TEST_F(ModemWatcherTest, StopEndsTheWatchWhereverItHasGot) {
    open(shim::Driver::Full, TIOCM_CTS);
    watcher = std::make_unique<ModemWatcher>();
    for (int i = 0; i < 200; ++i) {
        watcher->start(device, [](const ModemLineReport&) {});
        if (i % 2) std::this_thread::yield();
        ASSERT_TRUE(stop()) << "round " << i;
        ASSERT_EQ(shim::waiters(), 0) << "round " << i;
    }
}

// A wait that no signal ends (a USB control transfer, a restarting handler
// changed in while the watch waits): stop() returns after its bound, the
// thread holds the device until its call returns, and reports nothing.
TEST_F(ModemWatcherTest, StopLetsGoOfAWatchNoSignalEndsWhichThenReportsNothing) {
    open(shim::Driver::Full, TIOCM_CTS);
    shim::setWaitsRestart(true);
    watcher = std::make_unique<ModemWatcher>(ModemWatchTiming{20ms, 50ms});
    watcher->start(device, recorder.sink());
    ASSERT_TRUE(recorder.waitCount(1));
    ASSERT_TRUE(waitForWaiters(1));
    const std::weak_ptr<SerialDevice> held = device;
    ::testing::internal::CaptureStderr();
    const bool stopped = stop();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(stopped);
    EXPECT_FALSE(watcher->running());
    EXPECT_NE(log.find("let go"), std::string::npos) << log;
    EXPECT_EQ(shim::waiters(), 1) << "still in the driver's wait";
    device.reset();
    EXPECT_FALSE(held.expired()) << "the thread holds the device while it waits";
    watcher.reset();
    // The wait ends; the thread reads, reports nothing, and lets go.
    shim::setInputLines(TIOCM_DSR);
    EXPECT_TRUE(waitUntil([&] { return held.expired(); })) << "the device is let go when the thread ends";
    EXPECT_EQ(recorder.reports(), (Reports{lines(kLineCts)}));
    watcher = std::make_unique<ModemWatcher>(kFast);
}

TEST_F(ModemWatcherTest, ADriverWithoutModemLinesIsReportedOnceAsNotKnown) {
    open(shim::Driver::None);
    watcher->start(device, recorder.sink());
    ASSERT_TRUE(recorder.waitCount(1));
    ASSERT_TRUE(stop());
    ASSERT_EQ(recorder.reports().size(), 1u);
    const ModemLineReport report = recorder.reports().front();
    EXPECT_FALSE(report.state.known);
    EXPECT_TRUE(driverLacksModemLines(report.state.error)) << "errno " << report.state.error;
}

TEST_F(ModemWatcherTest, AClosedDeviceReadsAsNotKnown) {
    open(shim::Driver::Full, TIOCM_CTS);
    device->markClosing();
    EXPECT_EQ(readModemLineState(*device), (ModemLineState{false, 0, ECANCELED}));
}

}  // namespace
}  // namespace quillon
