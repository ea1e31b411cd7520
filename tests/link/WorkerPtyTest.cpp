// Both workers on the terminal device, with a pseudo-terminal standing in for
// the serial port: the typical exchange, a flood taken whole into the window
// and the receive file, a device that hangs up, and a line that takes nothing.
#include "FakeWindow.h"
#include "PtyPair.h"
#include "RecvFileScratch.h"
#include "RecvWorker.h"
#include "SendWorker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <string>
#include <termios.h>
#include <vector>

namespace quillon {
namespace {

using test::FakeWindow;
using test::FakeWindowState;
using test::PtyPair;
using Log = std::vector<std::string>;

constexpr WorkerWaits kWakeOnly{-1, -1};
constexpr int kGuardMs = test::kGuardMs;

// The terminal device, with its status queries and writes counted.
class CountingDevice final : public SerialDevice {
public:
    explicit CountingDevice(std::shared_ptr<SerialDevice> inner) : m_inner(std::move(inner)) {}

    int queuedCalls() const {
        std::lock_guard lock(m_mutex);
        return m_queuedCalls;
    }
    bool waitForQueuedCalls(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_queuedCalls >= n; });
    }
    bool waitForWriteEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_writesEntered > 0; });
    }

    int applySettings(const LineSettings& s) override { return m_inner->applySettings(s); }
    int readSettings(LineSettings& s) override { return m_inner->readSettings(s); }
    int setParityAfterDrain(std::uint8_t parity) override { return m_inner->setParityAfterDrain(parity); }
    int queued(int& count) override {
        const int error = m_inner->queued(count);
        std::lock_guard lock(m_mutex);
        ++m_queuedCalls;
        m_changed.notify_all();
        return error;
    }
    ssize_t readQueued(void* buffer, std::size_t n) override { return m_inner->readQueued(buffer, n); }
    int writeAll(const void* buffer, std::size_t n, std::size_t& written) override {
        {
            std::lock_guard lock(m_mutex);
            ++m_writesEntered;
            m_changed.notify_all();
        }
        return m_inner->writeAll(buffer, n, written);
    }
    int drain() override { return m_inner->drain(); }
    int purgeInput() override { return m_inner->purgeInput(); }
    bool waitReadable(int timeoutMs) override { return m_inner->waitReadable(timeoutMs); }
    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        return m_inner->waitReadableOrWake(wake, timeoutMs);
    }
    void markClosing() override { m_inner->markClosing(); }
    bool closing() const override { return m_inner->closing(); }

private:
    const std::shared_ptr<SerialDevice> m_inner;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_queuedCalls = 0;
    int m_writesEntered = 0;
};

class WorkerPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        int error = 0;
        auto device = openSerialDevice(m_pty.slavePath(), m_pty.lockFolder(), error);
        ASSERT_TRUE(device) << "errno " << error;
        m_device = std::make_shared<CountingDevice>(device);
        // What the open does: the port in the slot, receiving enabled.
        m_link.m_hComm.store(m_device);
        m_link.m_bRecvEnable.store(true);
        m_link.m_wake.notify();
        m_recv.start();
        m_send.start();
    }

    void TearDown() override {
        // The main window's shutdown.
        m_recv.requestStop();
        m_send.requestStop();
        m_link.m_hComm.close();
        EXPECT_TRUE(m_recv.waitFinished(kGuardMs));
        EXPECT_TRUE(m_send.waitFinished(kGuardMs));
        m_recv.join();
        m_send.join();
    }

    bool recvAreaHolds(std::size_t n) {
        return m_window.waitFor([n](const FakeWindowState& s) { return s.recvArea.size() >= n; });
    }

    void request() {
        m_link.m_bSendRequest.store(true);
        m_link.m_wake.notify();
    }

    PtyPair m_pty;
    LinkState m_link;
    FakeWindow m_window{m_link};
    RecvFile m_file;
    std::shared_ptr<CountingDevice> m_device;
    RecvWorker m_recv{m_link, m_window, m_file, kWakeOnly};
    SendWorker m_send{m_link, m_window, m_file, kWakeOnly};
};

TEST_F(WorkerPtyTest, TypicalExchange) {
    m_pty.send("OK\r\n");
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return !s.log.empty() && s.log.back() == "recv 4"; }));
    EXPECT_EQ(m_window.state().recvArea, "OK\r\n");
    EXPECT_EQ(m_window.log().end()[-2], "append text OK\r\n");
    EXPECT_EQ(m_link.m_nRecvCount.load(), 4);

    m_window.act([](FakeWindowState& s) {
        s.checks.lineBreakDisplay = true;
        s.checks.appendBytes = true;
        s.checks.appendType = 0;
        s.sendArea = {"AT", false};
    });
    request();
    EXPECT_EQ(m_pty.receive(3), "AT\r");
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return s.log.back() == "send 3"; }));
    EXPECT_EQ(m_window.state().recvArea, "OK\r\n\r\n");
    const Log log = m_window.log();
    EXPECT_EQ(Log(log.end() - 6, log.end()),
              (Log{"append break", "recv 4", "button off", "send 2", "button on", "send 3"}));
}

TEST_F(WorkerPtyTest, AddressModeSendsTheAddressByteFirst) {
    m_link.m_byAddress.store(0x21);
    m_window.act([](FakeWindowState& s) {
        s.checks.addressMode = true;
        s.sendArea = {"AB", false};
    });
    request();
    EXPECT_EQ(m_pty.receive(3), "\x21" "AB");
}

// Everything the device sends is counted, shown and copied to the receive
// file, in order, however the reads fall.
TEST_F(WorkerPtyTest, FloodIsTakenWhole) {
    test::RecvFileScratch scratch;
    ASSERT_EQ(m_file.open(scratch.path("flood")), 0);
    std::string flood;
    for (int i = 0; i < 200000; ++i) flood += static_cast<char>('a' + i % 26);
    m_pty.send(flood);
    ASSERT_TRUE(recvAreaHolds(flood.size()));
    // The last copy to the file follows the last append: the pass in hand ends first.
    m_recv.requestStop();
    ASSERT_TRUE(m_recv.waitFinished(kGuardMs));
    EXPECT_EQ(m_window.state().recvArea, flood);
    EXPECT_EQ(m_link.m_nRecvCount.load(), static_cast<std::int32_t>(flood.size()));
    EXPECT_EQ(test::RecvFileScratch::contents(scratch.path("flood")), flood);
}

// The device goes away: every status query fails from then on. The receive
// worker then makes one pass per wake-up instead of spinning.
TEST_F(WorkerPtyTest, HungUpDeviceDoesNotMakeTheReceiveWorkerSpin) {
    m_pty.send("x");
    ASSERT_TRUE(recvAreaHolds(1));
    const int before = m_device->queuedCalls();
    m_pty.closeMaster();
    ASSERT_TRUE(m_device->waitForQueuedCalls(before + 1));
    int count = 0;
    EXPECT_EQ(m_device->queued(count), EIO);
    for (int wake = 1; wake <= 3; ++wake) {
        m_link.m_wake.notify();
        ASSERT_TRUE(m_device->waitForQueuedCalls(before + 2 + wake));
    }
    m_recv.requestStop();
    ASSERT_TRUE(m_recv.waitFinished(kGuardMs));
    EXPECT_EQ(m_device->queuedCalls(), before + 5);
}

// The device has stopped the line (XOFF with flow control on), so a write
// cannot go out. Stopping the workers and closing the port, as the main
// window's shutdown does, ends the send worker at once.
TEST_F(WorkerPtyTest, ShutdownEndsAWriteTheLineDoesNotTake) {
    // Termios requests on the master act on the slave's settings.
    termios t{};
    ASSERT_EQ(::tcgetattr(m_pty.master(), &t), 0);
    t.c_iflag |= IXON;
    ASSERT_EQ(::tcsetattr(m_pty.master(), TCSANOW, &t), 0);
    // XOFF, then a byte that shows when the line discipline has taken it.
    m_pty.send("\x13" "!");
    ASSERT_TRUE(recvAreaHolds(1));

    m_window.act([](FakeWindowState& s) { s.sendArea = {"AT", false}; });
    request();
    // Inside the write, which waits for room that never comes.
    ASSERT_TRUE(m_device->waitForWriteEntered());
    m_send.requestStop();
    m_link.m_hComm.close();
    EXPECT_TRUE(m_send.waitFinished(kGuardMs));
    EXPECT_EQ(m_link.m_nSendCount.load(), 0);
}

}  // namespace
}  // namespace quillon
