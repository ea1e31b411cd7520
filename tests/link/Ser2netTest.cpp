// The network device against the server users run: ser2net on loopback,
// serving a pseudo-terminal this test holds (Ser2netServer.h). What the
// pseudo-terminal cannot show is tested against ProtocolPeer instead
// (NetworkDeviceTest.cpp).
//
// A pseudo-terminal keeps the baud rate, CSTOPB, PARODD and CMSPAR that the
// server sets on its slave, and tcgetattr() on the master reads them; it
// always holds 8 data bits and no PARENB, so data bits and even parity are
// seen through the server's answers instead.
#include "DeviceReads.h"
#include "NetworkDevice.h"
#include "PtyPair.h"
#include "RecordingNetworkEvents.h"
#include "Ser2netServer.h"
#include "WakeSignal.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <termios.h>
#include <thread>

namespace quillon {
namespace {

using test::PtyPair;
using test::RecordingNetworkEvents;
using test::readFromDevice;
using test::Ser2netServer;
using test::confirmedEvent;
using test::unconfirmedEvent;
using test::serverTextEvent;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kGuardMs = 10000;

std::string everyByte(int times) {
    std::string all;
    for (int t = 0; t < times; ++t)
        for (int v = 0; v < 256; ++v) all.push_back(static_cast<char>(v));
    for (int v : {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, int{'\r'}, 0, int{'\r'}, int{'\n'}, 0, 0, int{'\r'}, 0xFF})
        all.push_back(static_cast<char>(v));
    return all;
}

// One pseudo-terminal served by one ser2net connection.
struct Served {
    explicit Served(bool rfc2217, std::vector<std::string> options = {})
        : server({{rfc2217, pty.slavePath(), std::move(options), 0}}) {}

    bool start() {
        std::string why;
        if (!server.start(why)) ADD_FAILURE() << why;
        return server.pid() > 0;
    }

    NetworkAddress address(NetworkAddress::Protocol protocol = NetworkAddress::Protocol::Rfc2217) const {
        return {protocol, "127.0.0.1", server.port()};
    }

    // The slave's termios as the server set it, waited for until `holds`
    // (the server applies a setting a moment after it reads the command).
    bool waitTermios(const std::function<bool(const termios&)>& holds) const {
        const auto deadline = Clock::now() + milliseconds(kGuardMs);
        termios t{};
        while (Clock::now() < deadline) {
            if (::tcgetattr(pty.master(), &t) == 0 && holds(t)) return true;
            std::this_thread::sleep_for(milliseconds(2));
        }
        return false;
    }

    // ser2net opens the device when a client connects and sets the
    // configuration's 9600 baud: until then the slave keeps the kernel's
    // 38400. Bytes the device sends before that would be lost.
    bool waitOpenedByServer() const {
        return waitTermios([](const termios& t) { return cfgetospeed(&t) == B9600; });
    }

    PtyPair pty;
    Ser2netServer server;
};

class Ser2net : public ::testing::Test {
protected:
    void SetUp() override {
        if (Ser2netServer::program().empty()) FAIL() << Ser2netServer::missingMessage();
    }
};

std::shared_ptr<SerialDevice> connect(const NetworkAddress& address, RecordingNetworkEvents& events,
                                      int expectError = 0) {
    WakeSignal cancel;
    int error = -1;
    auto device = connectNetworkDevice(address, events, cancel, error);
    EXPECT_EQ(error, expectError) << address.text();
    return device;
}

void bothWays(Served& s, SerialDevice& device) {
    ASSERT_TRUE(s.waitOpenedByServer());
    const std::string data = everyByte(32);
    // The device sends: what the program receives is every byte, exactly.
    std::thread deviceSends([&] { s.pty.send(data); });
    EXPECT_TRUE(readFromDevice(device, data.size()) == data) << "received bytes differ";
    deviceSends.join();
    // The program sends: the device gets exactly that.
    std::size_t written = 0;
    std::thread programSends([&] { EXPECT_EQ(device.writeAll(data.data(), data.size(), written), 0); });
    EXPECT_TRUE(s.pty.receive(data.size()) == data) << "the device got other bytes";
    programSends.join();
    EXPECT_EQ(written, data.size());
}

TEST_F(Ser2net, EveryByteCrossesBothWaysOverRfc2217) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(), events);
    ASSERT_TRUE(device);
    bothWays(s, *device);
}

TEST_F(Ser2net, EveryByteCrossesBothWaysOverRawTcp) {
    Served s(false);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(NetworkAddress::Protocol::RawTcp), events);
    ASSERT_TRUE(device);
    bothWays(s, *device);
    EXPECT_EQ(device->applySettings({115200, 8, kParityNone, kStopOne}), kNotOverRawTcp);
    EXPECT_TRUE(s.waitTermios([](const termios& t) { return cfgetospeed(&t) == B9600; }))
        << "the configuration's rate stays";
}

TEST_F(Ser2net, LineSettingsReachTheDeviceAndTheServersAnswersAreTold) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(), events);
    ASSERT_TRUE(device);
    ASSERT_TRUE(s.waitOpenedByServer());

    struct Case {
        LineSettings settings;
        speed_t speed;
        tcflag_t bits;  // of CSTOPB | PARODD | CMSPAR
    };
    // Mark and space last: ser2net 4.3 (gensio 2.6) leaves CMSPAR set when
    // it later sets none, odd or even, and then answers with what it made.
    const Case cases[] = {
        {{1200, 8, kParityNone, kStopOne}, B1200, 0},
        {{115200, 8, kParityNone, kStopTwo}, B115200, CSTOPB},
        {{57600, 7, kParityEven, kStopOne}, B57600, 0},
        {{921600, 8, kParityOdd, kStopOne}, B921600, PARODD},
        {{921600, 8, kParityMark, kStopOne}, B921600, PARODD | CMSPAR},
        {{230400, 8, kParitySpace, kStopTwo}, B230400, CMSPAR | CSTOPB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.baudRate);
        // Changed while open, one after the other.
        ASSERT_EQ(device->applySettings(c.settings), 0);
        EXPECT_TRUE(s.waitTermios([&](const termios& t) {
            return cfgetospeed(&t) == c.speed && (t.c_cflag & (CSTOPB | PARODD | CMSPAR)) == c.bits;
        }));
    }
    // What the pseudo-terminal cannot hold, the server's answers show.
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::DataBits, 7)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Parity, kParityEven)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::StopBits, kStopTwo)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::Parity, kParitySpace)));
    EXPECT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::BaudRate, 230400)));
    // The stop-bit answer waited for above may be the one to 115200's
    // request: the last request's answers can still be on their way, and
    // what the device reads back follows them as they come.
    const LineSettings last{230400, 8, kParitySpace, kStopTwo};
    LineSettings inEffect;
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    do {
        ASSERT_EQ(device->readSettings(inEffect), 0);
        if (inEffect == last) break;
        std::this_thread::sleep_for(milliseconds(2));
    } while (Clock::now() < deadline);
    EXPECT_EQ(inEffect, last);
}

TEST_F(Ser2net, OneAndAHalfStopBitsAreSaidUnconfirmedAndThePortStaysUsable) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(), events);
    ASSERT_TRUE(device);
    ASSERT_TRUE(s.waitOpenedByServer());
    ASSERT_EQ(device->applySettings({9600, 5, kParityNone, kStopOneAndHalf}), 0);
    // ser2net's termios layer knows one and two stop bits only, and answers
    // nothing when a setting fails.
    EXPECT_TRUE(events.waitForEvent(unconfirmedEvent(NetworkSetting::StopBits, kStopOneAndHalf)));
    s.pty.send("still here");
    EXPECT_EQ(readFromDevice(*device, 10), "still here");
}

TEST_F(Ser2net, AStoppedServerIsALostConnectionAndTheNextOneTakesTheSettingsAgain) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(), events);
    ASSERT_TRUE(device);
    ASSERT_TRUE(s.waitOpenedByServer());
    const LineSettings chosen{57600, 8, kParityNone, kStopOne};
    ASSERT_EQ(device->applySettings(chosen), 0);
    ASSERT_TRUE(s.waitTermios([](const termios& t) { return cfgetospeed(&t) == B57600; }));

    WakeSignal wake;
    std::atomic<bool> hungUp{false};
    std::thread watch([&] { hungUp = device->waitHangUp(wake); });
    s.server.stop();
    {
        test::Watchdog guard("waitHangUp() after ser2net stopped");
        watch.join();
    }
    EXPECT_TRUE(hungUp.load());
    std::size_t written = 0;
    int count = 0;
    EXPECT_EQ(device->writeAll("x", 1, written), EIO);
    EXPECT_EQ(device->queued(count), EIO);
    device.reset();

    // Started again: the server applies its configuration at the new
    // connection, and the settings sent again replace it.
    ASSERT_TRUE(s.start());
    device = connect(s.address(), events);
    ASSERT_TRUE(device);
    ASSERT_TRUE(s.waitOpenedByServer());
    ASSERT_EQ(device->applySettings(chosen), 0);
    EXPECT_TRUE(s.waitTermios([](const termios& t) { return cfgetospeed(&t) == B57600; }));
    s.pty.send("back");
    EXPECT_EQ(readFromDevice(*device, 4), "back");
}

TEST_F(Ser2net, ASecondClientIsRefusedWithTheServersSentenceNotWithData) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents first;
    auto device = connect(s.address(), first);
    ASSERT_TRUE(device);
    RecordingNetworkEvents second;
    EXPECT_EQ(connect(s.address(), second, ECONNRESET), nullptr);
    EXPECT_EQ(second.events(), std::vector{serverTextEvent("Port already in use")});
    // The first keeps its port.
    ASSERT_TRUE(s.waitOpenedByServer());
    s.pty.send("mine");
    EXPECT_EQ(readFromDevice(*device, 4), "mine");
}

TEST_F(Ser2net, WithKickOldUserTheSecondClientTakesThePortFromTheFirst) {
    Served s(true, {"kickolduser: true"});
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents first;
    auto old = connect(s.address(), first);
    ASSERT_TRUE(old);
    WakeSignal wake;
    std::atomic<bool> hungUp{false};
    std::thread watch([&] { hungUp = old->waitHangUp(wake); });
    RecordingNetworkEvents second;
    auto device = connect(s.address(), second);
    ASSERT_TRUE(device);
    {
        test::Watchdog guard("waitHangUp() of the client kicked out");
        watch.join();
    }
    EXPECT_TRUE(hungUp.load());
    ASSERT_TRUE(s.waitOpenedByServer());
    s.pty.send("new owner");
    EXPECT_EQ(readFromDevice(*device, 9), "new owner");
}

TEST_F(Ser2net, AClosedPortLetsTheNextConnectionInAtOnce) {
    Served s(true);
    ASSERT_TRUE(s.start());
    RecordingNetworkEvents events;
    auto device = connect(s.address(), events);
    ASSERT_TRUE(device);
    // A worker still holds the device marked closing, as after the user
    // closed the port; ser2net lets only one client in.
    const auto held = device;
    device->markClosing();
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    std::shared_ptr<SerialDevice> next;
    RecordingNetworkEvents nextEvents;
    while (!next && Clock::now() < deadline) {
        WakeSignal cancel;
        int error = 0;
        next = connectNetworkDevice(s.address(), nextEvents, cancel, error);
        if (!next) {
            EXPECT_EQ(error, ECONNRESET) << "refused while the server ends the old session";
        }
    }
    EXPECT_TRUE(next) << "the old session, still held, kept the port";
}

}  // namespace
}  // namespace quillon
