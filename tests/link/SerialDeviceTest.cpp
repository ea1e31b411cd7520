// The terminal device on a pseudo-terminal: opening and its refusals, the
// line settings, reading, writing, purging and hang-up.
#include "OpenDescriptors.h"
#include "PrintLineSettings.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <grp.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quillon {
namespace {

using test::kGuardMs;
using test::PtyPair;
using Clock = std::chrono::steady_clock;

std::shared_ptr<SerialDevice> openOk(const PtyPair& pty) {
    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    EXPECT_EQ(error, 0) << pty.slavePath();
    EXPECT_NE(device, nullptr) << pty.slavePath();
    return device;
}

// Bytes written on the master reach the slave's queue through the kernel's
// flip buffer a moment later; waits until `n` are queued.
int waitForQueued(SerialDevice& device, int n) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(kGuardMs);
    int count = 0;
    while (device.queued(count) == 0 && count < n && Clock::now() < deadline) device.waitReadable(kGuardMs);
    return count;
}

// Opens `path` in a child process and returns the errno of the refusal (0
// when opened). With `asNobody` a child of root first becomes nobody, since
// root passes TIOCEXCL and is refused by other means.
int errorOfOpenInChild(const PtyPair& pty, bool asNobody) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (asNobody && ::getuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(250);
        }
        int error = 0;
        auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        device.reset();  // closes properly: TIOCNXCL
        ::_exit(error);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SerialDeviceOpen, OpensASlaveAndClosesItWhenTheLastUserLetsGo) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    EXPECT_EQ(test::descriptorsOpenOn(pty.slavePath()).size(), 1u);
    EXPECT_FALSE(device->closing());
    auto second = device;
    device.reset();
    EXPECT_EQ(test::descriptorsOpenOn(pty.slavePath()).size(), 1u) << "another user still holds it";
    second.reset();
    EXPECT_TRUE(test::descriptorsOpenOn(pty.slavePath()).empty());
}

TEST(SerialDeviceOpen, RawModePassesEveryByteBothWays) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    const std::string bytes("a\r\n\x03\x04\x11\x13\x1a\x7f\xff\x00z", 12);
    pty.send(bytes);
    ASSERT_EQ(waitForQueued(*device, static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    std::string got(bytes.size(), '\0');
    EXPECT_EQ(device->readQueued(got.data(), got.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(got, bytes) << "no CR/LF translation, no signals, no flow control";

    std::size_t written = 0;
    ASSERT_EQ(device->writeAll(bytes.data(), bytes.size(), written), 0);
    EXPECT_EQ(written, bytes.size());
    EXPECT_EQ(pty.receive(bytes.size()), bytes) << "no output processing";
}

struct RefusalCase {
    const char* what;
    std::string (*path)(const std::string& tempDir);
    int error;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.what;
}

class SerialDeviceRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SerialDeviceRefusal, GivesTheErrnoAndNoDevice) {
    char dir[] = "/tmp/quillon-refusal-XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    const std::string plain = std::string(dir) + "/plain";
    const int fd = ::open(plain.c_str(), O_CREAT | O_WRONLY, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);

    int error = 0;
    auto device = openSerialDevice(GetParam().path(dir), dir, error);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(error, GetParam().error) << GetParam().what;

    ::unlink(plain.c_str());
    ::rmdir(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SerialDeviceRefusal,
    ::testing::Values(
        RefusalCase{"missing", [](const std::string& d) { return d + "/ttyNone"; }, ENOENT},
        RefusalCase{"regular file", [](const std::string& d) { return d + "/plain"; }, ENOTTY},
        RefusalCase{"character device that is no terminal", [](const std::string&) { return std::string("/dev/null"); }, ENOTTY},
        RefusalCase{"the prefix alone, when there are no ports", [](const std::string&) { return std::string("/dev/"); }, EISDIR}));

TEST(SerialDeviceExclusive, ASecondOpenerInThisProcessIsBusy) {
    PtyPair pty;
    auto first = openOk(pty);
    ASSERT_TRUE(first);
    int error = 0;
    EXPECT_EQ(openSerialDevice(pty.slavePath(), pty.lockFolder(), error), nullptr);
    EXPECT_EQ(error, EBUSY);
    first.reset();
    EXPECT_TRUE(openOk(pty)) << "the port is free again once closed";
}

TEST(SerialDeviceExclusive, AnotherProcessIsBusyWhetherRootOrNot) {
    PtyPair pty;
    // Let nobody past the permission check, so what refuses is the holder.
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0666), 0);
    auto holder = openOk(pty);
    ASSERT_TRUE(holder);
    EXPECT_EQ(errorOfOpenInChild(pty, true), EBUSY) << "not root: TIOCEXCL";
    EXPECT_EQ(errorOfOpenInChild(pty, false), EBUSY) << "this user (root in CI: flock)";
    holder.reset();
    // TIOCNXCL on close: a pseudo-terminal slave keeps its flags while the
    // master is open, so without it the port would stay refused.
    EXPECT_EQ(errorOfOpenInChild(pty, true), 0);
    EXPECT_EQ(errorOfOpenInChild(pty, false), 0);
}

TEST(SerialDeviceExclusive, NoAccessIsEacces) {
    if (::getuid() != 0) GTEST_SKIP() << "needs root to become another user";
    PtyPair pty;
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
    EXPECT_EQ(errorOfOpenInChild(pty, true), EACCES);
}

class SerialDeviceSettings : public ::testing::Test {
protected:
    void SetUp() override {
        device = openOk(pty);
        ASSERT_TRUE(device);
    }
    PtyPair pty;
    std::shared_ptr<SerialDevice> device;
};

// A pseudo-terminal holds the rate and CSTOPB but always 8 data bits and no
// parity, so that is how it reads back.
LineSettings asAPseudoTerminalHoldsIt(const LineSettings& s) {
    return {s.baudRate, 8, kParityNone, s.stopBits == kStopOne ? kStopOne : kStopTwo};
}

TEST_F(SerialDeviceSettings, EveryCombinationTheLineCarriesIsAccepted) {
    for (std::uint8_t size = 5; size <= 8; ++size)
        for (std::uint8_t parity = kParityNone; parity <= kParitySpace; ++parity)
            for (std::uint8_t stop = kStopOne; stop <= kStopTwo; ++stop) {
                const LineSettings s{9600, size, parity, stop};
                // 1.5 stop bits go with 5 data bits only, 2 with 6 to 8.
                const bool carried = stop == kStopOne || (stop == kStopOneAndHalf) == (size == 5);
                if (!carried) continue;
                EXPECT_EQ(device->applySettings(s), 0)
                    << int(size) << " bits, parity " << int(parity) << ", stop " << int(stop);
                LineSettings read;
                ASSERT_EQ(device->readSettings(read), 0);
                EXPECT_EQ(read, asAPseudoTerminalHoldsIt(s));
            }
}

TEST_F(SerialDeviceSettings, EveryListedRateAndAnyCustomRateReadsBack) {
    for (std::uint32_t baud : {110u, 300u, 600u, 1200u, 2400u, 4800u, 9600u, 14400u, 19200u, 38400u, 56000u,
                               57600u, 115200u, 128000u, 256000u, 250000u, 1u, 9u, 96u, 960u, 999999u}) {
        ASSERT_EQ(device->applySettings({baud, 8, kParityNone, kStopOne}), 0) << baud;
        LineSettings read;
        ASSERT_EQ(device->readSettings(read), 0);
        EXPECT_EQ(read.baudRate, baud);
    }
}

TEST_F(SerialDeviceSettings, RefusedCombinationsAreEinvalAndLeaveTheLineAlone) {
    ASSERT_EQ(device->applySettings({38400, 8, kParityNone, kStopTwo}), 0);
    LineSettings before;
    ASSERT_EQ(device->readSettings(before), 0);
    for (const LineSettings& s : {LineSettings{0, 8, kParityNone, kStopOne}, LineSettings{9600, 4, kParityNone, kStopOne},
                                  LineSettings{9600, 6, kParityNone, kStopOneAndHalf},
                                  LineSettings{9600, 7, kParityOdd, kStopOneAndHalf},
                                  LineSettings{9600, 8, kParityNone, kStopOneAndHalf},
                                  LineSettings{9600, 5, kParityNone, kStopTwo}, LineSettings{9600, 8, 5, kStopOne},
                                  LineSettings{9600, 8, kParityNone, 3}}) {
        EXPECT_EQ(device->applySettings(s), EINVAL) << s.baudRate << " " << int(s.byteSize) << " "
                                                    << int(s.parity) << " " << int(s.stopBits);
        LineSettings after;
        ASSERT_EQ(device->readSettings(after), 0);
        EXPECT_EQ(after, before);
    }
}

TEST_F(SerialDeviceSettings, ParityAloneChangesNothingElse) {
    ASSERT_EQ(device->applySettings({4800, 8, kParityNone, kStopTwo}), 0);
    for (std::uint8_t parity : {kParityMark, kParitySpace, kParityOdd, kParityEven, kParityNone}) {
        EXPECT_EQ(device->setParityAfterDrain(parity), 0);
        LineSettings read;
        ASSERT_EQ(device->readSettings(read), 0);
        EXPECT_EQ(read, (LineSettings{4800, 8, kParityNone, kStopTwo}));
    }
    EXPECT_EQ(device->setParityAfterDrain(5), EINVAL);
}

TEST_F(SerialDeviceSettings, AWrittenByteHasLeftWhenTheParityChanges) {
    std::size_t written = 0;
    ASSERT_EQ(device->writeAll("\x01", 1, written), 0);
    EXPECT_EQ(device->setParityAfterDrain(kParitySpace), 0);
    EXPECT_EQ(device->drain(), 0);
    EXPECT_EQ(pty.receive(1), "\x01");
}

TEST(SerialDeviceIo, QueuedCountExactReadAndPurge) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    int count = -1;
    ASSERT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 0);
    char buf[256];
    EXPECT_EQ(device->readQueued(buf, sizeof buf), 0) << "nothing queued: returns at once";
    EXPECT_FALSE(device->waitReadable(0));

    std::string sent;
    for (int i = 0; i < 100; ++i) sent.push_back(static_cast<char>(i * 7));
    pty.send(sent);
    ASSERT_EQ(waitForQueued(*device, 100), 100);
    EXPECT_TRUE(device->waitReadable(0));
    EXPECT_EQ(device->readQueued(buf, 40), 40);
    EXPECT_EQ(std::string(buf, 40), sent.substr(0, 40));
    ASSERT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 60);

    EXPECT_EQ(device->purgeInput(), 0);
    ASSERT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(device->readQueued(buf, sizeof buf), 0);

    pty.send("after");
    ASSERT_EQ(waitForQueued(*device, 5), 5);
    EXPECT_EQ(device->readQueued(buf, 5), 5);
    EXPECT_EQ(std::string(buf, 5), "after") << "the purge took only what was there";
}

TEST(SerialDeviceIo, WriteAllWaitsForRoomUntilEveryByteIsWritten) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    // More than the pseudo-terminal buffers, so the writer must wait for the reader.
    std::string payload(300000, '\0');
    for (std::size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(i % 251);
    auto received = std::async(std::launch::async, [&] { return pty.receive(payload.size()); });
    std::size_t written = 0;
    EXPECT_EQ(device->writeAll(payload.data(), payload.size(), written), 0);
    EXPECT_EQ(written, payload.size());
    EXPECT_TRUE(received.get() == payload);
}

TEST(SerialDeviceIo, WaitReadableEndsForInputForTheWakeUpAndForTheClose) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    WakeSignal wake;

    auto input = std::async(std::launch::async, [&] { return device->waitReadableOrWake(wake, kGuardMs); });
    pty.send("x");
    EXPECT_TRUE(input.get());
    ASSERT_EQ(device->purgeInput(), 0);

    auto woken = std::async(std::launch::async, [&] { return device->waitReadableOrWake(wake, kGuardMs); });
    wake.notify();
    const auto start = Clock::now();
    EXPECT_FALSE(woken.get());
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(kGuardMs));
    EXPECT_TRUE(wake.wait(0)) << "the wake-up stays raised for its owner";
    wake.clear();

    auto closed = std::async(std::launch::async, [&] { return device->waitReadableOrWake(wake, -1); });
    device->markClosing();
    EXPECT_FALSE(closed.get());
}

TEST(SerialDeviceIo, AfterMarkClosingEveryCallIsCancelled) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    pty.send("queued");
    ASSERT_EQ(waitForQueued(*device, 6), 6);
    device->markClosing();
    device->markClosing();
    EXPECT_TRUE(device->closing());

    LineSettings s;
    int count = -1;
    char buf[8];
    std::size_t written = 99;
    EXPECT_EQ(device->applySettings(s), ECANCELED);
    EXPECT_EQ(device->readSettings(s), ECANCELED);
    EXPECT_EQ(device->setParityAfterDrain(kParityMark), ECANCELED);
    EXPECT_EQ(device->queued(count), ECANCELED);
    EXPECT_EQ(device->readQueued(buf, sizeof buf), -ECANCELED);
    EXPECT_EQ(device->writeAll("ab", 2, written), ECANCELED);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(device->drain(), ECANCELED);
    EXPECT_EQ(device->purgeInput(), ECANCELED);
    EXPECT_FALSE(device->waitReadable(-1)) << "input is queued, yet the port is closing";
}

TEST(SerialDeviceHangUp, TheOtherEndClosingGivesEioAndNoSpinning) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    pty.closeMaster();

    // Reported once, so the caller meets the error ...
    EXPECT_TRUE(device->waitReadable(kGuardMs));
    int count = -1;
    EXPECT_EQ(device->queued(count), EIO);
    std::size_t written = 99;
    EXPECT_EQ(device->writeAll("ab", 2, written), EIO);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(device->applySettings({9600, 8, kParityNone, kStopOne}), EIO);
    char buf[8];
    EXPECT_LE(device->readQueued(buf, sizeof buf), 0);

    // ... and after that a wait is a wait: poll() would report the hang-up
    // again at once, and a worker waiting after a failing status query would spin.
    constexpr int kWaitMs = 60;
    const auto start = Clock::now();
    EXPECT_FALSE(device->waitReadable(kWaitMs));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(kWaitMs));

    WakeSignal wake;
    auto woken = std::async(std::launch::async, [&] { return device->waitReadableOrWake(wake, -1); });
    wake.notify();
    EXPECT_FALSE(woken.get());
    wake.clear();
    auto closed = std::async(std::launch::async, [&] { return device->waitReadable(-1); });
    device->markClosing();
    EXPECT_FALSE(closed.get());
}

TEST(SerialDeviceHangUp, AReaderLoopMeetingEioIdlesInItsWait) {
    PtyPair pty;
    auto device = openOk(pty);
    ASSERT_TRUE(device);
    pty.closeMaster();
    WakeSignal wake;

    // The receive worker's shape: wait, then ask what is queued; a failing
    // query waits like an idle pass. Five passes of a 20 ms wait take at least
    // four waits' time: only the first wait (the hang-up report) is short.
    constexpr int kPassMs = 20;
    int failures = 0;
    const auto start = Clock::now();
    for (int pass = 0; pass < 5; ++pass) {
        device->waitReadableOrWake(wake, kPassMs);
        int count = 0;
        if (device->queued(count) != 0) ++failures;
    }
    EXPECT_EQ(failures, 5);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(4 * kPassMs));
}

}  // namespace
}  // namespace quillon
