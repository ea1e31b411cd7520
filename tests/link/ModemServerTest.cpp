// The modem lines through a real RFC 2217 server that has them: pyserial's
// server over its loop:// device (rfc2217_loop_server.py), where DTR lights
// DSR and RTS lights CTS. ser2net on a pseudo-terminal has no modem lines.
#include "ModemWatcher.h"
#include "NetworkDevice.h"
#include "RecordingNetworkEvents.h"
#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quillon {
namespace {

using test::RecordingNetworkEvents;
using test::confirmedEvent;
using std::chrono::milliseconds;

constexpr const char* kPython = "/usr/bin/python3";

// The server script in a child process; its port read from its first line.
class LoopServer {
public:
    LoopServer() {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::string script = std::string(QUILLON_TEST_SOURCE_DIR) + "/rfc2217_loop_server.py";
        std::string python = kPython;
        char* argv[] = {python.data(), script.data(), nullptr};
        if (::posix_spawn(&m_pid, kPython, &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (::poll(&p, 1, 10000) > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            m_port = static_cast<std::uint16_t>(std::stoi(line));
    }
    ~LoopServer() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    std::uint16_t port() const { return m_port; }

private:
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

TEST(ModemServer, DtrLightsDsrAndRtsLightsCtsThroughTheServersNotifications) {
    LoopServer server;
    ASSERT_NE(server.port(), 0) << "the server script did not start: it needs " << kPython
                                << " with Debian's package python3-serial (scripts/deps.sh installs it)";
    RecordingNetworkEvents events;
    WakeSignal cancel;
    int error = -1;
    auto device = connectNetworkDevice({NetworkAddress::Protocol::Rfc2217, "127.0.0.1", server.port()}, events,
                                       cancel, error);
    ASSERT_EQ(error, 0);
    ASSERT_TRUE(device);

    std::mutex mutex;
    std::condition_variable changed;
    ModemLineState last;
    ModemWatcher watcher;
    watcher.start(device, [&](const ModemLineReport& r) {
        std::lock_guard lock(mutex);
        last = r.state;
        changed.notify_all();
    });
    auto waitLines = [&](unsigned want) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, milliseconds(10000),
                                [&] { return last.known && (last.lines & (kLineDsr | kLineCts)) == want; });
    };

    ASSERT_EQ(device->setModemLines(kLineDtr | kLineRts, false), 0);
    EXPECT_TRUE(waitLines(0));
    ASSERT_EQ(device->setModemLines(kLineDtr, true), 0);
    EXPECT_TRUE(waitLines(kLineDsr)) << "DTR on lights DSR";
    ASSERT_EQ(device->setModemLines(kLineRts, true), 0);
    EXPECT_TRUE(waitLines(kLineDsr | kLineCts)) << "RTS on lights CTS";
    ASSERT_EQ(device->setModemLines(kLineDtr, false), 0);
    EXPECT_TRUE(waitLines(kLineCts));
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(last.lines & kLineDcd) << "loop:// holds CD on";
    }
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Dtr, 1)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Rts, 1)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Dtr, 0)));

    // Break and the line settings are answered with the value in use.
    ASSERT_EQ(device->setBreak(true), 0);
    ASSERT_EQ(device->setBreak(false), 0);
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Break, 1)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Break, 0)));
    ASSERT_EQ(device->applySettings({38400, 7, kParityOdd, kStopTwo}), 0);
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::BaudRate, 38400)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::DataBits, 7)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Parity, kParityOdd)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::StopBits, kStopTwo)));

    // Bytes loop back through the server's device, 0xFF included.
    const std::string data = std::string("\xff\xff loop \r\n\0", 11);
    std::size_t written = 0;
    ASSERT_EQ(device->writeAll(data.data(), data.size(), written), 0);
    std::string got;
    char buf[64];
    while (got.size() < data.size() && device->waitReadable(10000)) {
        const ssize_t r = device->readQueued(buf, sizeof buf);
        if (r <= 0) break;
        got.append(buf, static_cast<std::size_t>(r));
    }
    EXPECT_EQ(got, data);
    watcher.stop();
}

}  // namespace
}  // namespace quillon
