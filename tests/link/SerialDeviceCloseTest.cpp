// Closing the port while another thread is inside a call on it: the call
// returns (ECANCELED or false), the descriptor stays open until that thread
// lets go, so no descriptor opened meanwhile can receive its traffic; and
// the port is free for the next opening at once, which the first one, let go
// later, leaves alone.
#include "OpenDescriptors.h"
#include "PortSlot.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "UucpLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <future>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace quillon {
namespace {

using test::kGuardMs;
using test::PtyPair;

struct BusyCall {
    const char* name;
    // Runs the call on `device` until the close ends it; returns its result.
    int (*run)(SerialDevice& device, PtyPair& pty);
    // Until the call is known to be inside the device.
    void (*waitInside)(PtyPair& pty, const std::atomic<bool>& started);
    // Whether the device sends meanwhile (a reader then has bytes to take).
    bool traffic;
};

void untilStarted(PtyPair&, const std::atomic<bool>& started) {
    while (!started.load()) std::this_thread::yield();
}

// The writer has written when the master has something to read.
void untilMasterReadable(PtyPair& pty, const std::atomic<bool>&) {
    pollfd p{pty.master(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, kGuardMs), 1);
}

int blockedWrite(SerialDevice& device, PtyPair&) {
    // Far more than the pseudo-terminal holds while nobody reads the master.
    const std::string payload(1 << 20, 'w');
    std::size_t written = 0;
    const int e = device.writeAll(payload.data(), payload.size(), written);
    EXPECT_GT(written, 0u);
    EXPECT_LT(written, payload.size());
    return e;
}

int readLoop(SerialDevice& device, PtyPair&) {
    char buf[64];
    for (;;) {
        const ssize_t r = device.readQueued(buf, sizeof buf);
        if (r < 0) return static_cast<int>(-r);
        device.waitReadable(kGuardMs);
    }
}

int queuedLoop(SerialDevice& device, PtyPair&) {
    for (;;) {
        int count = 0;
        if (int e = device.queued(count)) return e;
    }
}

int blockedWait(SerialDevice& device, PtyPair&) {
    return device.waitReadable(-1) ? 0 : ECANCELED;
}

void PrintTo(const BusyCall& c, std::ostream* os) {
    *os << c.name;
}

class CloseWhileBusy : public ::testing::TestWithParam<BusyCall> {};

TEST_P(CloseWhileBusy, TheCallEndsAndTheDescriptorOutlivesIt) {
    PtyPair pty;
    int error = 0;
    PortSlot slot;
    slot.store(openSerialDevice(pty.slavePath(), pty.lockFolder(), error));
    ASSERT_TRUE(slot.valid()) << "errno " << error;
    const auto fds = test::descriptorsOpenOn(pty.slavePath());
    ASSERT_EQ(fds.size(), 1u);
    const int deviceFd = fds.front();

    std::atomic<bool> started{false};
    std::promise<int> result;
    std::promise<void> release;
    std::thread worker([&, call = GetParam()] {
        auto device = slot.load();  // a worker's pass holds the device
        started = true;
        result.set_value(call.run(*device, pty));
        release.get_future().wait();
    });

    GetParam().waitInside(pty, started);
    if (GetParam().traffic) pty.send("traffic");
    slot.close();
    EXPECT_FALSE(slot.valid());

    auto ended = result.get_future();
    ASSERT_EQ(ended.wait_for(std::chrono::milliseconds(kGuardMs)), std::future_status::ready);
    EXPECT_EQ(ended.get(), ECANCELED);

    // The worker still holds the device: its descriptor is open, so the
    // number cannot have gone to anything opened since.
    EXPECT_EQ(test::descriptorTarget(deviceFd), pty.slavePath());
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    EXPECT_NE(pipeFds[0], deviceFd);
    EXPECT_NE(pipeFds[1], deviceFd);

    release.set_value();
    worker.join();
    EXPECT_TRUE(test::descriptorsOpenOn(pty.slavePath()).empty()) << "closed when the last user let go";
    pollfd p{pipeFds[0], POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0) << "nothing reached the new descriptor";
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

INSTANTIATE_TEST_SUITE_P(Calls, CloseWhileBusy,
                         ::testing::Values(BusyCall{"writeAll", blockedWrite, untilMasterReadable, true},
                                           BusyCall{"readQueued", readLoop, untilStarted, true},
                                           BusyCall{"queued", queuedLoop, untilStarted, true},
                                           BusyCall{"waitReadable", blockedWait, untilStarted, false}),
                         [](const auto& test) { return std::string(test.param.name); });

// Whether the kernel refuses other openers of the tty (its exclusive flag).
bool exclusiveFlagSet(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;  // only root gets past the flag
    int flag = 0;
    const bool read = ::ioctl(fd, TIOCGEXCL, &flag) == 0;
    ::close(fd);
    return read && flag != 0;
}

// Closing and opening again at once, as a quick double click on the open
// button does, while a worker still holds the first opening.
TEST(ReopenAtOnce, TheNextOpeningOwnsThePortWhileAndAfterTheLastOneIsLetGo) {
    PtyPair pty;
    int error = 0;
    PortSlot slot;
    slot.store(openSerialDevice(pty.slavePath(), pty.lockFolder(), error));
    ASSERT_TRUE(slot.valid()) << "errno " << error;
    auto held = slot.load();  // a worker's pass
    slot.close();

    const auto next = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    ASSERT_NE(next, nullptr) << "errno " << error;
    pty.send("new");
    ASSERT_TRUE(next->waitReadable(kGuardMs));
    char buf[8];
    EXPECT_EQ(held->readQueued(buf, sizeof buf), -ECANCELED) << "the first opening takes nothing of the next one's";

    held.reset();  // the worker lets go: the first opening's descriptor closes
    EXPECT_EQ(test::descriptorsOpenOn(pty.slavePath()).size(), 1u) << "only the next opening's is left";
    EXPECT_TRUE(exclusiveFlagSet(pty.slavePath())) << "the next opening's exclusive flag stays";
    EXPECT_TRUE(std::filesystem::exists(pty.lockFolder() + "/" + uucpLockName(pty.slavePath())))
        << "and so does its lock file";
    int third = 0;
    EXPECT_EQ(openSerialDevice(pty.slavePath(), pty.lockFolder(), third), nullptr);
    EXPECT_EQ(third, EBUSY);
    EXPECT_EQ(next->readQueued(buf, sizeof buf), 3) << "what arrived for the next opening is still there";
}

}  // namespace
}  // namespace quillon
