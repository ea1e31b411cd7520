// The network device against a server the test plays byte by byte
// (ProtocolPeer.h): the opening and its refusals, what goes on the wire for
// each call, the server's answers and silences, data both ways, flow and
// memory, the modem lines, and the loss and close of the connection.
#include "ModemWatcher.h"
#include "DeviceReads.h"
#include "NetworkDevice.h"
#include "ProtocolPeer.h"
#include "TcpConnect.h"
#include "RecordingNetworkEvents.h"
#include "TelnetCodec.h"
#include "WakeSignal.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <netdb.h>
#include <netinet/tcp.h>
#include <fstream>
#include <future>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <thread>

namespace quillon {
namespace {

using test::ProtocolPeer;
using test::RecordingNetworkEvents;
using test::readFromDevice;
using test::confirmedEvent;
using test::unconfirmedEvent;
using test::serverTextEvent;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kGuardMs = 10000;

std::string b(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// IAC SB 44 payload IAC SE, the payload as given (already escaped).
std::string sb(std::initializer_list<int> payload) {
    return b({0xFF, 0xFA, 44}) + b(payload) + b({0xFF, 0xF0});
}

std::string doubled(std::string_view data) {
    std::string out;
    for (char c : data) {
        out.push_back(c);
        if (static_cast<unsigned char>(c) == 0xFF) out.push_back(c);
    }
    return out;
}

std::string everyByte(int times) {
    std::string all;
    for (int t = 0; t < times; ++t)
        for (int v = 0; v < 256; ++v) all.push_back(static_cast<char>(v));
    all += b({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, '\r', 0, '\r', '\n', 0, 0, 0xFF});
    return all;
}

// What the client says first: WILL/DO BINARY, WILL/DO SGA, WILL COM-PORT.
const std::string kHello = b({0xFF, 0xFB, 0, 0xFF, 0xFD, 0, 0xFF, 0xFB, 3, 0xFF, 0xFD, 3, 0xFF, 0xFB, 44});
// The modem-state mask of 255, sent when COM-PORT is agreed.
const std::string kMask = b({0xFF, 0xFA, 0x2C, 0x0B, 0xFF, 0xFF, 0xFF, 0xF0});

NetworkTiming timing(int answerMs = 2000) {
    NetworkTiming t;
    t.answerWithin = milliseconds(answerMs);
    t.rawGreeting = milliseconds(50);
    return t;
}

NetworkAddress addressOf(const ProtocolPeer& peer, NetworkAddress::Protocol protocol) {
    return {protocol, "127.0.0.1", peer.port()};
}

// Connects on a thread of its own while `serve` plays the server on this
// one; returns what connectNetworkDevice() gave.
struct Connected {
    std::shared_ptr<SerialDevice> device;
    int error = -1;
};

Connected connectWhile(const NetworkAddress& address, RecordingNetworkEvents& events, const NetworkTiming& t,
                       const std::function<void()>& serve, WakeSignal* cancel = nullptr) {
    WakeSignal ownCancel;
    WakeSignal& c = cancel ? *cancel : ownCancel;
    auto connecting = std::async(std::launch::async, [&] {
        Connected r;
        r.device = connectNetworkDevice(address, events, c, r.error, t);
        return r;
    });
    serve();
    if (connecting.wait_for(milliseconds(kGuardMs)) != std::future_status::ready) {
        ADD_FAILURE() << "connectNetworkDevice() has not returned";
        c.notify();
    }
    return connecting.get();
}

// A server that agrees COM-PORT and answers the mask at once, as ser2net does.
std::shared_ptr<SerialDevice> openRfc2217(ProtocolPeer& peer, RecordingNetworkEvents& events,
                                          const NetworkTiming& t = timing()) {
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, t, [&] {
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(peer.receive(kHello.size()), kHello);
        peer.send(b({0xFF, 0xFD, 44}));
        EXPECT_EQ(peer.receive(kMask.size()), kMask);
        peer.send(sb({107, 0x00}));
    });
    EXPECT_EQ(c.error, 0);
    return c.device;
}

std::shared_ptr<SerialDevice> openRaw(ProtocolPeer& peer, RecordingNetworkEvents& events) {
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::RawTcp), events, timing(),
                                     [&] { ASSERT_TRUE(peer.accept()); });
    EXPECT_EQ(c.error, 0);
    return c.device;
}

// What the device put on the wire next is exactly `expected`.
void expectWire(ProtocolPeer& peer, const std::string& expected, const char* what = "") {
    EXPECT_EQ(peer.receive(expected.size()), expected) << what;
}

// ---- Opening

TEST(NetworkDeviceOpen, NegotiatesAndSendsTheMaskWhenComPortIsAgreed) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    // Nothing more went out: no DO COM-PORT, nothing waited for.
    EXPECT_EQ(peer.receiveFor(50), "");
    // A server's negotiation is answered once, by RFC 1143: ECHO refused,
    // BINARY and SGA taken (asked by us already: not answered again).
    peer.send(b({0xFF, 0xFB, 1, 0xFF, 0xFB, 0, 0xFF, 0xFD, 0, 0xFF, 0xFB, 3, 0xFF, 0xFD, 3}));
    EXPECT_EQ(peer.receive(3), b({0xFF, 0xFE, 1}));
    EXPECT_EQ(peer.receiveFor(100), "") << "answers to our own requests are not answered again";
    EXPECT_TRUE(events.events().empty());
}

TEST(NetworkDeviceOpen, DataBeforeTheServersFirstWordIsKeptForTheWorkers) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, timing(), [&] {
        ASSERT_TRUE(peer.accept());
        peer.send(b({'b', 'o', 'o', 't', 0xFF, 0xFF, '\r', '\n', 0xFF, 0xFD, 44}));
        EXPECT_EQ(peer.receive(kHello.size() + kMask.size()), kHello + kMask);
        peer.send(sb({107, 0x00}));
    });
    ASSERT_EQ(c.error, 0);
    EXPECT_EQ(readFromDevice(*c.device, 7), b({'b', 'o', 'o', 't', 0xFF, '\r', '\n'}));
    EXPECT_TRUE(events.events().empty()) << "data, not a server's sentence";
}

TEST(NetworkDeviceOpen, AServersRefusalIsItsSentenceAndNeverData) {
    for (const auto protocol : {NetworkAddress::Protocol::Rfc2217, NetworkAddress::Protocol::RawTcp}) {
        SCOPED_TRACE(protocol == NetworkAddress::Protocol::Rfc2217 ? "rfc2217" : "tcp");
        ProtocolPeer peer;
        RecordingNetworkEvents events;
        const Connected c = connectWhile(addressOf(peer, protocol), events, timing(), [&] {
            ASSERT_TRUE(peer.accept());
            // ser2net 4.3's opening, then its sentence, then the close.
            if (protocol == NetworkAddress::Protocol::Rfc2217)
                peer.send(b({0xFF, 0xFB, 3, 0xFF, 0xFD, 3, 0xFF, 0xFB, 1, 0xFF, 0xFE, 1, 0xFF, 0xFD, 0, 0xFF, 0xFB, 0,
                             0xFF, 0xFD, 44}));
            peer.send("Port already in use\r\n");
            peer.closeConnection();
        });
        EXPECT_EQ(c.device, nullptr);
        EXPECT_EQ(c.error, ECONNRESET);
        EXPECT_EQ(events.events(), std::vector{serverTextEvent("Port already in use")});
    }
}

TEST(NetworkDeviceOpen, AServerThatClosesSilentlyIsRefusedWithoutASentence) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, timing(), [&] {
        ASSERT_TRUE(peer.accept());
        peer.closeConnection();
    });
    EXPECT_EQ(c.device, nullptr);
    EXPECT_EQ(c.error, ECONNRESET);
    EXPECT_TRUE(events.events().empty());
}

TEST(NetworkDeviceOpen, ATelnetServerSilentOnComPortIsOpenedAfterItsTimeAndSaidUnconfirmed) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const NetworkTiming t = timing(200);
    const auto started = Clock::now();
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, t, [&] {
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(peer.receive(kHello.size()), kHello);
        // It speaks Telnet (BINARY agreed) but says nothing of COM-PORT.
        peer.send(b({0xFF, 0xFD, 0}));
    });
    ASSERT_EQ(c.error, 0);
    EXPECT_GE(Clock::now() - started, t.answerWithin) << "the opening waited for the first word";
    SerialDevice& device = *c.device;
    LineSettings s{9600, 8, kParityNone, kStopOne};
    EXPECT_EQ(device.applySettings(s), 0) << "sent all the same: some servers never negotiate and still obey";
    expectWire(peer, sb({1, 0, 0, 0x25, 0x80}) + sb({2, 8}) + sb({3, 1}) + sb({4, 1}));
    EXPECT_TRUE(events.waitFor([](const auto& all) { return all.size() == 4; }));
    EXPECT_EQ(events.events(), (std::vector{unconfirmedEvent(NetworkSetting::BaudRate, 9600),
                                            unconfirmedEvent(NetworkSetting::DataBits, 8),
                                            unconfirmedEvent(NetworkSetting::Parity, kParityNone),
                                            unconfirmedEvent(NetworkSetting::StopBits, kStopOne)}));
    // And bytes still flow.
    peer.send("ok");
    EXPECT_EQ(readFromDevice(device, 2), "ok");
}

// Many device servers serve a plain socket behind an address typed as
// HOST:PORT. Whatever they send is data, exactly, from the first byte, also
// what came while the opening still waited to learn the kind.
TEST(NetworkDeviceOpen, AServerThatNeverNegotiatesIsRawAndItsBytesAreDataExactly) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const NetworkTiming t = timing(200);
    const auto started = Clock::now();
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, t, [&] {
        ASSERT_TRUE(peer.accept());
        // In two reads, an IAC the last byte of the first.
        peer.send(b({0x01, 0xFF}));
        std::this_thread::sleep_for(milliseconds(20));
        peer.send(b({0x02, 0xFF, 0xFF, 0x03}));
        EXPECT_EQ(peer.receive(kHello.size()), kHello);
    });
    ASSERT_EQ(c.error, 0);
    EXPECT_GE(Clock::now() - started, t.answerWithin) << "the kind is known at the end of the wait";
    EXPECT_EQ(events.events(), std::vector{test::rawServerEvent()}) << "told once, before the opening returned";
    SerialDevice& device = *c.device;
    EXPECT_EQ(readFromDevice(device, 6), b({0x01, 0xFF, 0x02, 0xFF, 0xFF, 0x03}));
    // Once raw, raw for good: a Telnet verb later is data too.
    peer.send(b({0xFF, 0xFB, 44, 0xFF}));
    EXPECT_EQ(readFromDevice(device, 4), b({0xFF, 0xFB, 44, 0xFF}));
    // What is written goes as it is, and settings and lines stay off the wire.
    std::size_t written = 0;
    EXPECT_EQ(device.writeAll("\xFF\x01\xFF", 3, written), 0);
    EXPECT_EQ(peer.receive(3), b({0xFF, 0x01, 0xFF}));
    LineSettings s;
    EXPECT_EQ(device.applySettings({9600, 8, kParityNone, kStopOne}), kNotOverRawTcp);
    EXPECT_EQ(device.readSettings(s), kNotOverRawTcp);
    unsigned lines = 0;
    EXPECT_EQ(device.setModemLines(kLineDtr, true), ENOTTY);
    EXPECT_EQ(device.readModemLines(lines), ENOTTY);
    EXPECT_EQ(peer.receiveFor(50), "");
    EXPECT_EQ(events.events().size(), 1u);
}

TEST(NetworkDeviceOpen, AnyTelnetAnswerDuringTheWaitKeepsTheServerTelnet) {
    // ser2net's own opening before anything of ours is answered, and a
    // server that only refuses: both speak Telnet, and their data is decoded.
    for (const std::string& answer : {b({0xFF, 0xFB, 3}), b({0xFF, 0xFC, 0})}) {
        ProtocolPeer peer;
        RecordingNetworkEvents events;
        const Connected c =
            connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, timing(200), [&] {
                ASSERT_TRUE(peer.accept());
                peer.send(b({'a', 0xFF, 0xFF}) + answer + b({'b'}));
                EXPECT_EQ(peer.receive(kHello.size()), kHello);
            });
        ASSERT_EQ(c.error, 0);
        EXPECT_EQ(readFromDevice(*c.device, 3), b({'a', 0xFF, 'b'}));
        EXPECT_TRUE(events.events().empty());
        std::size_t written = 0;
        EXPECT_EQ(c.device->writeAll("\xFF", 1, written), 0);
        std::string wire;
        // An answer to its verb may come first.
        const auto deadline = Clock::now() + milliseconds(kGuardMs);
        while (wire.find(b({0xFF, 0xFF})) == std::string::npos && Clock::now() < deadline)
            wire += peer.receiveFor(20);
        EXPECT_NE(wire.find(b({0xFF, 0xFF})), std::string::npos) << "0xFF still doubled";
    }
}

TEST(NetworkDeviceOpen, RefusalsCarryTheErrnoTheWindowShows) {
    RecordingNetworkEvents events;
    WakeSignal cancel;
    int error = 0;
    {
        // Nothing listens: refused.
        std::uint16_t port;
        {
            ProtocolPeer gone;
            port = gone.port();
        }
        EXPECT_EQ(connectNetworkDevice({NetworkAddress::Protocol::Rfc2217, "127.0.0.1", port}, events, cancel, error,
                                       timing()),
                  nullptr);
        EXPECT_EQ(error, ECONNREFUSED);
    }
    {
        // A listener whose queue is full drops the handshake: no answer.
        ProtocolPeer full(0);
        std::vector<int> queued;
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            a.sin_port = htons(full.port());
            ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
            queued.push_back(fd);
        }
        NetworkTiming t = timing();
        t.connectWithin = milliseconds(300);
        const auto started = Clock::now();
        EXPECT_EQ(connectNetworkDevice({NetworkAddress::Protocol::Rfc2217, "127.0.0.1", full.port()}, events, cancel,
                                       error, t),
                  nullptr);
        EXPECT_EQ(error, ETIMEDOUT);
        EXPECT_GE(Clock::now() - started, t.connectWithin);

        // The same wait ends at once when the caller gives up.
        std::thread canceller([&] {
            std::this_thread::sleep_for(milliseconds(50));
            cancel.notify();
        });
        const auto cancelled = Clock::now();
        EXPECT_EQ(connectNetworkDevice({NetworkAddress::Protocol::Rfc2217, "127.0.0.1", full.port()}, events, cancel,
                                       error),
                  nullptr);
        EXPECT_EQ(error, ECANCELED);
        EXPECT_LT(Clock::now() - cancelled, milliseconds(4000)) << "not the 5 s limit";
        canceller.join();
        cancel.clear();
        for (int fd : queued) ::close(fd);
    }
    EXPECT_TRUE(events.events().empty());
}

// A wait that failed is said as its own errno: read as the deadline, it
// showed the user a timeout (110) that never happened. poll() fails when
// the descriptor limit is below the two it watches; the lowest descriptor
// is left free for the one the opening needs, so it reaches the wait (for
// a name's lookup, the same wait as for the connection's progress).
#if defined(__SANITIZE_ADDRESS__)
#define QUILLON_TEST_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLON_TEST_UNDER_ASAN 1
#endif
#endif

TEST(NetworkDeviceOpen, AFailedWaitWhileConnectingIsSaidAsItselfNotAsATimeout) {
#ifdef QUILLON_TEST_UNDER_ASAN
    // AddressSanitizer's runtime opens descriptors of its own (its reports,
    // the symbolizer): with the limit at 1 the process hangs in it rather
    // than in the code under test.
    GTEST_SKIP() << "a limit of one descriptor starves AddressSanitizer's runtime";
#endif
    ProtocolPeer peer;
    WakeSignal cancel;
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const int keptStdin = ::dup(0);
    ASSERT_GE(keptStdin, 0);
    ::close(0);
    rlimit one = before;
    one.rlim_cur = 1;
    int error = 0;
    int fd = -2;
    const auto started = Clock::now();
    if (::setrlimit(RLIMIT_NOFILE, &one) == 0) {
        fd = connectTcp("localhost", peer.port(), milliseconds(2000), cancel, error);
        ::setrlimit(RLIMIT_NOFILE, &before);
    }
    const auto took = Clock::now() - started;
    ::dup2(keptStdin, 0);
    ::close(keptStdin);
    ASSERT_NE(fd, -2) << "the limit could not be lowered";
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(error, EINVAL) << "poll()'s own errno";
    EXPECT_LT(took, milliseconds(1000)) << "said at once, not after the limit";
}

TEST(NetworkDeviceOpen, ANameIsResolved) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const Connected c = connectWhile({NetworkAddress::Protocol::RawTcp, "localhost", peer.port()}, events, timing(),
                                     [&] { ASSERT_TRUE(peer.accept()); });
    EXPECT_EQ(c.error, 0);
    EXPECT_NE(c.device, nullptr);
}

TEST(NetworkDeviceOpen, NamesThatDoNotResolveAreENOENT) {
    EXPECT_EQ(resolveError(EAI_NONAME, 0), ENOENT);
    EXPECT_EQ(resolveError(EAI_AGAIN, 0), ENOENT);
    EXPECT_EQ(resolveError(EAI_FAIL, 0), ENOENT);
    EXPECT_EQ(resolveError(EAI_NODATA, 0), ENOENT);
    EXPECT_EQ(resolveError(EAI_MEMORY, 0), ENOMEM);
    EXPECT_EQ(resolveError(EAI_SYSTEM, EMFILE), EMFILE);
}

TEST(NetworkDeviceOpen, TheSocketIsTunedToNoticeADeadPeer) {
    ProtocolPeer peer;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(tuneConnection(fd), 0);
    auto get = [fd](int level, int name) {
        int v = -1;
        socklen_t len = sizeof v;
        ::getsockopt(fd, level, name, &v, &len);
        return v;
    };
    EXPECT_EQ(get(IPPROTO_TCP, TCP_NODELAY), 1);
    EXPECT_EQ(get(SOL_SOCKET, SO_KEEPALIVE), 1);
    const int idle = get(IPPROTO_TCP, TCP_KEEPIDLE);
    const int interval = get(IPPROTO_TCP, TCP_KEEPINTVL);
    const int count = get(IPPROTO_TCP, TCP_KEEPCNT);
    const int userTimeout = get(IPPROTO_TCP, TCP_USER_TIMEOUT);
    EXPECT_LE(idle + interval * count, 15) << "an idle dead peer noticed within 15 s";
    EXPECT_GT(userTimeout, 0);
    EXPECT_LE(userTimeout, 15000) << "data unacknowledged for 15 s ends the connection";
    ::close(fd);
}

// ---- Settings

TEST(NetworkDeviceSettings, SendsWhatChangedAndShowsWhatTheServerConfirmed) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);

    // The first call sends all four, whatever they are: the server applied
    // its own configuration when the connection came.
    EXPECT_EQ(device->applySettings({115200, 8, kParityNone, kStopOne}), 0);
    expectWire(peer, sb({1, 0, 1, 0xC2, 0}) + sb({2, 8}) + sb({3, 1}) + sb({4, 1}));
    // Before any answer, the values asked.
    LineSettings s;
    EXPECT_EQ(device->readSettings(s), 0);
    EXPECT_EQ(s, (LineSettings{115200, 8, kParityNone, kStopOne}));

    // A differing answer is the value in use: information, not a refusal.
    peer.send(sb({101, 0, 1, 0xC2, 0}) + sb({102, 8}) + sb({103, 1}) + sb({104, 1}));
    EXPECT_TRUE(events.waitFor([](const auto& all) { return all.size() == 4; }));
    EXPECT_EQ(device->applySettings({1000000, 7, kParityMark, kStopOne}), 0);
    expectWire(peer, sb({1, 0, 0x0F, 0x42, 0x40}) + sb({2, 7}) + sb({3, 4}), "only what changed");
    peer.send(sb({101, 0, 0x0E, 0x10, 0}) + sb({102, 7}) + sb({103, 4}));
    EXPECT_TRUE(events.waitFor([](const auto& all) { return all.size() == 7; }));
    EXPECT_EQ(events.events(), (std::vector{confirmedEvent(NetworkSetting::BaudRate, 115200),
                                            confirmedEvent(NetworkSetting::DataBits, 8),
                                            confirmedEvent(NetworkSetting::Parity, kParityNone),
                                            confirmedEvent(NetworkSetting::StopBits, kStopOne),
                                            confirmedEvent(NetworkSetting::BaudRate, 921600),
                                            confirmedEvent(NetworkSetting::DataBits, 7),
                                            confirmedEvent(NetworkSetting::Parity, kParityMark)}));
    EXPECT_EQ(device->readSettings(s), 0);
    EXPECT_EQ(s, (LineSettings{921600, 7, kParityMark, kStopOne}));

    // Space parity and two stop bits; 1.5 stop bits with five data bits.
    // What changed is judged against what was asked: the rate the server
    // gave is asked now.
    EXPECT_EQ(device->applySettings({921600, 7, kParitySpace, kStopTwo}), 0);
    expectWire(peer, sb({1, 0, 0x0E, 0x10, 0}) + sb({3, 5}) + sb({4, 2}));
    EXPECT_EQ(device->applySettings({921600, 5, kParitySpace, kStopOneAndHalf}), 0);
    expectWire(peer, sb({2, 5}) + sb({4, 3}));
    // A rate with FF in it goes doubled.
    EXPECT_EQ(device->applySettings({511, 5, kParitySpace, kStopOneAndHalf}), 0);
    expectWire(peer, sb({1, 0, 0, 1, 0xFF, 0xFF}));
}

TEST(NetworkDeviceSettings, WhatNoLineCanCarryIsRefusedAndNothingIsSent) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    for (const LineSettings& s : {LineSettings{0, 8, kParityNone, kStopOne}, LineSettings{9600, 4, 0, 0},
                                  LineSettings{9600, 8, 5, 0}, LineSettings{9600, 8, kParityNone, kStopOneAndHalf},
                                  LineSettings{9600, 5, kParityNone, kStopTwo}})
        EXPECT_EQ(device->applySettings(s), EINVAL);
    EXPECT_EQ(device->setParityAfterDrain(5), EINVAL);
    EXPECT_EQ(peer.receiveFor(100), "");
}

TEST(NetworkDeviceSettings, AValueNotConfirmedInTimeIsSaidOnceWithoutBlockingAnything) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events, timing(300));
    ASSERT_TRUE(device);
    const auto asked = Clock::now();
    EXPECT_EQ(device->applySettings({9600, 5, kParityNone, kStopOneAndHalf}), 0);
    EXPECT_LT(Clock::now() - asked, milliseconds(300)) << "returned without waiting";
    peer.receive(31);
    // Like ser2net with a pseudo-terminal: no answer to 1.5 stop bits.
    peer.send(sb({101, 0, 0, 0x25, 0x80}) + sb({102, 5}) + sb({103, 1}));
    ASSERT_TRUE(events.waitForEvent(unconfirmedEvent(NetworkSetting::StopBits, kStopOneAndHalf)));
    EXPECT_GE(Clock::now() - asked, milliseconds(300));
    // Usable meanwhile and after.
    peer.send("x");
    EXPECT_EQ(readFromDevice(*device, 1), "x");
    // A late answer still counts; nothing more is said unconfirmed.
    peer.send(sb({104, 3}));
    ASSERT_TRUE(events.waitForEvent(confirmedEvent(NetworkSetting::StopBits, kStopOneAndHalf)));
    const auto all = events.events();
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const auto& e) { return e.kind == test::NetworkEvent::Kind::Unconfirmed; }),
              1);
}

TEST(NetworkDeviceSettings, ParityChangesAfterTheBytesHadTheirTimeOnTheServersLine) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    ASSERT_EQ(device->applySettings({9600, 8, kParitySpace, kStopOne}), 0);
    peer.receive(31);
    // 100 bytes at 9600 baud with parity: 11 bits each, 115 ms on the line.
    const std::string message(100, 'm');
    std::size_t written = 0;
    const auto wrote = Clock::now();
    ASSERT_EQ(device->writeAll(message.data(), message.size(), written), 0);
    EXPECT_EQ(written, message.size());
    ASSERT_EQ(device->setParityAfterDrain(kParityMark), 0);
    EXPECT_GE(Clock::now() - wrote, milliseconds(115) + kParityMargin);
    expectWire(peer, message + sb({3, 4}), "the data first, then the change");
    // Nothing written since: the change back goes at once.
    const auto again = Clock::now();
    ASSERT_EQ(device->setParityAfterDrain(kParitySpace), 0);
    EXPECT_LT(Clock::now() - again, milliseconds(100) + kParityMargin);
    expectWire(peer, sb({3, 5}));
    LineSettings s;
    EXPECT_EQ(device->readSettings(s), 0);
    EXPECT_EQ(s.parity, kParitySpace);
}

// ---- Data

TEST(NetworkDeviceData, EveryByteCrossesBothWaysWithFFDoubledOnTheWire) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    const std::string data = everyByte(40);

    std::size_t written = 0;
    std::thread writer([&] { EXPECT_EQ(device->writeAll(data.data(), data.size(), written), 0); });
    EXPECT_EQ(peer.receive(doubled(data).size()), doubled(data));
    writer.join();
    EXPECT_EQ(written, data.size()) << "the caller's bytes, not the wire's";

    // From the server: escaped, with negotiation and answers mixed in, in
    // pieces that cut an IAC pair and a frame.
    const std::string wire = doubled(data);
    std::string mixed = wire.substr(0, 300) + b({0xFF, 0xF1}) + wire.substr(300, 700) + sb({107, 0x30}) +
                        wire.substr(1000);
    std::thread reader([&] { EXPECT_EQ(readFromDevice(*device, data.size()), data); });
    for (std::size_t at = 0; at < mixed.size(); at += 509) peer.send(std::string_view(mixed).substr(at, 509));
    reader.join();
}

TEST(NetworkDeviceData, RawTcpCarriesBytesAsTheyAreAndNoSettingsOrLines) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRaw(peer, events);
    ASSERT_TRUE(device);
    const std::string data = everyByte(8);
    std::size_t written = 0;
    EXPECT_EQ(device->writeAll(data.data(), data.size(), written), 0);
    EXPECT_EQ(peer.receive(data.size()), data);
    peer.send(data);
    EXPECT_EQ(readFromDevice(*device, data.size()), data);

    LineSettings s;
    EXPECT_EQ(device->applySettings({9600, 8, kParityNone, kStopOne}), kNotOverRawTcp);
    EXPECT_EQ(device->applySettings({0, 8, kParityNone, kStopOne}), EINVAL) << "a bad value is still said first";
    EXPECT_EQ(device->readSettings(s), kNotOverRawTcp);
    EXPECT_EQ(device->setParityAfterDrain(kParityMark), kNotOverRawTcp);
    unsigned lines = 0;
    ModemLineCounts counts;
    EXPECT_EQ(device->setModemLines(kLineDtr, true), ENOTTY);
    EXPECT_EQ(device->readModemLines(lines), ENOTTY);
    EXPECT_EQ(device->setBreak(true), ENOTTY);
    EXPECT_EQ(device->waitModemLineChange(kInputLines), ENOTTY);
    EXPECT_EQ(device->readModemLineCounts(counts), ENOTTY);
    EXPECT_TRUE(driverLacksModemLines(ENOTTY));
    // None of that put a byte on the wire.
    device->writeAll("!", 1, written);
    EXPECT_EQ(peer.receive(1), "!");
    EXPECT_EQ(peer.receiveFor(50), "");
}

TEST(NetworkDeviceData, ATelnetServerWithoutComPortIsTreatedAsRaw) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    const Connected c = connectWhile(addressOf(peer, NetworkAddress::Protocol::Rfc2217), events, timing(), [&] {
        ASSERT_TRUE(peer.accept());
        EXPECT_EQ(peer.receive(kHello.size()), kHello);
        peer.send(b({0xFF, 0xFE, 44}));
    });
    ASSERT_EQ(c.error, 0) << "the refusal ends the wait for the first word";
    EXPECT_EQ(c.device->applySettings({9600, 8, kParityNone, kStopOne}), kNotOverRawTcp);
    unsigned lines;
    EXPECT_EQ(c.device->readModemLines(lines), ENOTTY);
    EXPECT_EQ(peer.receiveFor(50), "");
}

TEST(NetworkDeviceData, PurgeDropsWhatCameBefore) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    peer.send("old" + sb({107, 0x10}));
    ASSERT_TRUE(device->waitReadable(kGuardMs));
    // The modem state in the same read was taken all the same.
    unsigned lines = 0;
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    while (device->readModemLines(lines) == 0 && !(lines & kLineCts) && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_TRUE(lines & kLineCts);
    EXPECT_EQ(device->purgeInput(), 0);
    int count = -1;
    EXPECT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(device->waitReadable(0));
    peer.send("new");
    EXPECT_EQ(readFromDevice(*device, 3), "new");
}

TEST(NetworkDeviceFlow, AReaderThatStopsHoldsTheServerBackWithoutLosingAByte) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRaw(peer, events);
    ASSERT_TRUE(device);
    // More than the kernel's buffers on both sides can hold (a few MB on
    // loopback) and far more than the keeper may keep.
    std::string flood(32 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < flood.size(); ++i) flood[i] = static_cast<char>(i * 7 + i / 251);
    std::size_t sent = 0;
    for (;;) {
        const ssize_t r = ::send(peer.connection(), flood.data() + sent, flood.size() - sent, MSG_DONTWAIT);
        if (r > 0) {
            sent += static_cast<std::size_t>(r);
            continue;
        }
        ASSERT_TRUE(r < 0 && errno == EAGAIN) << "errno " << errno;
        // Nobody reads the device: once the keeper holds its share, the
        // server cannot send more.
        pollfd p{peer.connection(), POLLOUT, 0};
        if (::poll(&p, 1, 500) == 0) break;
    }
    EXPECT_LT(sent, flood.size()) << "the device took everything: its memory is not bounded";
    // All of it arrives, in order, once read; and the rest after it.
    std::thread server([&] { peer.send(std::string_view(flood).substr(sent)); });
    EXPECT_TRUE(readFromDevice(*device, flood.size()) == flood) << "bytes lost or out of order";
    server.join();
}

TEST(NetworkDeviceFlow, AWriteWaitsWhileTheServerTakesNothingAndTheCloseEndsIt) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    const std::string big(64 * 1024 * 1024, 'w');
    std::size_t written = 0;
    std::atomic<int> result{-1};
    std::thread writer([&] { result = device->writeAll(big.data(), big.size(), written); });
    // The server reads nothing: the write stops short of the whole.
    int pending = 0;
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    int last = -1;
    while (Clock::now() < deadline) {
        ASSERT_EQ(device->outputQueued(pending), 0);
        if (pending == last && pending > 0) break;
        last = pending;
        std::this_thread::sleep_for(milliseconds(200));
    }
    EXPECT_EQ(result.load(), -1) << "still waiting";
    {
        test::Watchdog guard("markClosing() ending a write in progress");
        device->markClosing();
        writer.join();
    }
    EXPECT_EQ(result.load(), ECANCELED);
    EXPECT_LT(written, big.size());
    EXPECT_GT(written, 0u);
}

// ---- Loss and close

TEST(NetworkDeviceLoss, AClosedConnectionIsAHangUpAndEveryDataCallSaysEIO) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    WakeSignal wake;
    std::atomic<bool> hungUp{false};
    std::thread watch([&] { hungUp = device->waitHangUp(wake); });
    peer.closeConnection();
    {
        test::Watchdog guard("waitHangUp() after the server closed");
        watch.join();
    }
    EXPECT_TRUE(hungUp.load());
    EXPECT_TRUE(device->waitReadable(0)) << "reported once, as a tty's hang-up";
    EXPECT_FALSE(device->waitReadable(0)) << "then not again: a worker does not spin";
    int count = 0;
    char buf[4];
    std::size_t written = 0;
    LineSettings s;
    EXPECT_EQ(device->queued(count), EIO);
    EXPECT_EQ(device->readQueued(buf, sizeof buf), -EIO);
    EXPECT_EQ(device->writeAll("x", 1, written), EIO);
    EXPECT_EQ(device->applySettings({9600, 8, 0, 0}), EIO);
    EXPECT_EQ(device->setModemLines(kLineDtr, true), EIO);
    EXPECT_EQ(device->drain(), EIO);
    EXPECT_EQ(device->purgeInput(), EIO);
    EXPECT_TRUE(device->waitHangUp(wake)) << "at once when it already has";
    EXPECT_FALSE(device->closing());
}

TEST(NetworkDeviceLoss, AServerGoneWhileNothingIsReadIsNoticedAllTheSame) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRaw(peer, events);
    ASSERT_TRUE(device);
    // Receiving stopped: the keeper's share is full and it reads no more;
    // more waits in the socket. (Had the server filled the connection's
    // window too, its close could not even reach this machine: TCP sends
    // the close after the data.)
    const std::string flood(kHeldInput + 32 * 1024, 'f');
    std::size_t sent = 0;
    while (sent < flood.size()) {
        const ssize_t r = ::send(peer.connection(), flood.data() + sent, flood.size() - sent, MSG_DONTWAIT);
        if (r <= 0) break;
        sent += static_cast<std::size_t>(r);
    }
    peer.closeConnection();
    WakeSignal wake;
    test::Watchdog guard("waitHangUp() with a full input");
    EXPECT_TRUE(device->waitHangUp(wake));
}

TEST(NetworkDeviceClose, MarkClosingRefusesEverythingEndsTheSessionAndStopsEvents) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events, timing(100));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->setBreak(true), 0);
    expectWire(peer, sb({5, 5}));
    // An answer falls due after the close: it must not be told.
    EXPECT_EQ(device->applySettings({9600, 8, 0, 0}), 0);
    peer.receive(31);
    const auto held = device;  // a worker still holds it
    device->markClosing();
    events.closed();
    EXPECT_TRUE(device->closing());
    // The break ended, then the session: the server sees the end at once.
    std::string before;
    EXPECT_TRUE(peer.waitEnd(&before));
    EXPECT_EQ(before, sb({5, 6}));
    int count = 0;
    char buf[4];
    std::size_t written = 0;
    LineSettings s;
    unsigned lines;
    WakeSignal wake;
    EXPECT_EQ(device->queued(count), ECANCELED);
    EXPECT_EQ(device->readQueued(buf, sizeof buf), -ECANCELED);
    EXPECT_EQ(device->writeAll("x", 1, written), ECANCELED);
    EXPECT_EQ(device->applySettings({9600, 8, 0, 0}), ECANCELED);
    EXPECT_EQ(device->readSettings(s), ECANCELED);
    EXPECT_EQ(device->setModemLines(kLineDtr, true), ECANCELED);
    EXPECT_EQ(device->readModemLines(lines), ECANCELED);
    EXPECT_EQ(device->waitModemLineChange(kInputLines), ECANCELED);
    EXPECT_FALSE(device->waitReadable(kGuardMs));
    EXPECT_FALSE(device->waitHangUp(wake));
    // Past the answers' time: RecordingNetworkEvents fails on any event.
    std::this_thread::sleep_for(milliseconds(300));
}

TEST(NetworkDeviceClose, OutputTheServerHasNotTakenIsThrownAwayWhenTheLastUserLetsGo) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRaw(peer, events);
    ASSERT_TRUE(device);
    // Fill the socket: the server reads nothing.
    const std::string chunk(64 * 1024, 'o');
    std::size_t written = 0;
    std::thread writer([&] {
        while (device->writeAll(chunk.data(), chunk.size(), written) == 0) {
        }
    });
    int pending = 0;
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    while (Clock::now() < deadline && (device->outputQueued(pending) != 0 || pending < 256 * 1024))
        std::this_thread::sleep_for(milliseconds(5));
    device->markClosing();
    writer.join();
    device.reset();
    // The connection was reset, not ended after the backlog: the server
    // meets the reset within what it has buffered.
    std::size_t got = 0;
    char buf[65536];
    for (;;) {
        pollfd p{peer.connection(), POLLIN, 0};
        ASSERT_GT(::poll(&p, 1, kGuardMs), 0);
        const ssize_t r = ::recv(peer.connection(), buf, sizeof buf, 0);
        if (r > 0) {
            got += static_cast<std::size_t>(r);
            continue;
        }
        EXPECT_TRUE(r < 0 && errno == ECONNRESET) << "ended normally after " << got << " bytes";
        break;
    }
}

// ---- Modem lines

// Whether the thread `id` of this process is (or, within the guard, comes
// to be) blocked in poll(), as its kernel stack's system call shows.
bool blockedInPoll(const std::atomic<pid_t>& id) {
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    while (Clock::now() < deadline) {
        if (const pid_t tid = id.load()) {
            std::ifstream syscallFile("/proc/self/task/" + std::to_string(tid) + "/syscall");
            long number = -1;
            if (syscallFile >> number && (number == SYS_poll || number == SYS_ppoll)) return true;
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    ADD_FAILURE() << "the waiting thread never reached its poll()";
    return false;
}

TEST(NetworkDeviceModem, LinesGoAsSetControlAndFollowTheServersNotifications) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events, timing(300));
    ASSERT_TRUE(device);
    EXPECT_EQ(device->setModemLines(kLineDtr | kLineRts, true), 0);
    expectWire(peer, sb({5, 8}) + sb({5, 11}));
    EXPECT_EQ(device->setModemLines(kLineRts, false), 0);
    expectWire(peer, sb({5, 12}));
    EXPECT_EQ(device->setBreak(true), 0);
    EXPECT_EQ(device->setBreak(false), 0);
    expectWire(peer, sb({5, 5}) + sb({5, 6}));
    // DTR answered; RTS never (ser2net on a pseudo-terminal answers neither).
    peer.send(sb({105, 8}) + sb({105, 5}) + sb({105, 6}));
    ASSERT_TRUE(events.waitForEvent(unconfirmedEvent(NetworkSetting::Rts, 0)));
    const auto all = events.events();
    EXPECT_NE(std::find(all.begin(), all.end(), confirmedEvent(NetworkSetting::Dtr, 1)), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), confirmedEvent(NetworkSetting::Break, 1)), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), confirmedEvent(NetworkSetting::Break, 0)), all.end());

    // The inputs from NOTIFY-MODEMSTATE; the outputs as confirmed, else asked.
    unsigned lines = 0;
    ModemLineCounts before;
    ASSERT_EQ(device->readModemLineCounts(before), 0);
    std::atomic<int> waited{-1};
    std::atomic<pid_t> waiterId{0};
    std::thread waiter([&] {
        waiterId = static_cast<pid_t>(::syscall(SYS_gettid));
        waited = device->waitModemLineChange(kLineCts | kLineDsr);
    });
    // As TIOCMIWAIT, the wait is for a change after it began: the
    // notification goes once the waiter sits in its poll.
    ASSERT_TRUE(blockedInPoll(waiterId));
    peer.send(sb({107, 0x80 | 0x20 | 0x10 | 0x02 | 0x01}));
    {
        test::Watchdog guard("waitModemLineChange() on a notification");
        waiter.join();
    }
    EXPECT_EQ(waited.load(), 0);
    ASSERT_EQ(device->readModemLines(lines), 0);
    EXPECT_EQ(lines, unsigned{kLineDtr | kLineCts | kLineDsr | kLineDcd});
    ModemLineCounts after;
    ASSERT_EQ(device->readModemLineCounts(after), 0);
    EXPECT_EQ(after.cts, before.cts + 1);
    EXPECT_EQ(after.dsr, before.dsr + 1);
    EXPECT_EQ(after.dcd, before.dcd + 1);
    EXPECT_EQ(after.rng, before.rng);
    // A ring that the state no longer shows, told by its trailing edge.
    peer.send(sb({107, 0x80 | 0x20 | 0x10 | 0x04}));
    const auto deadline = Clock::now() + milliseconds(kGuardMs);
    while (device->readModemLineCounts(after) == 0 && after.rng == before.rng && Clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(1));
    EXPECT_EQ(after.rng, before.rng + 1);
}

TEST(NetworkDeviceModem, TheModemWatcherFollowsTheLampsAndItsStopEndsTheWait) {
    ProtocolPeer peer;
    RecordingNetworkEvents events;
    auto device = openRfc2217(peer, events);
    ASSERT_TRUE(device);
    std::mutex mutex;
    std::vector<ModemLineReport> reports;
    std::condition_variable changed;
    ModemWatcher watcher;
    watcher.start(device, [&](const ModemLineReport& r) {
        std::lock_guard lock(mutex);
        reports.push_back(r);
        changed.notify_all();
    });
    auto waitReports = [&](std::size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, milliseconds(kGuardMs), [&] { return reports.size() >= n; });
    };
    ASSERT_TRUE(waitReports(1));
    peer.send(sb({107, 0x20 | 0x02}));
    ASSERT_TRUE(waitReports(2));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(reports[0], (ModemLineReport{{true, 0, 0}, false, false}));
        EXPECT_EQ(reports[1], (ModemLineReport{{true, kLineDsr, 0}, false, false})) << "followed, not polled";
    }
    // The watcher waits in waitModemLineChange(); its stop interrupts it
    // with its signal (EINTR) long before its one-second limit.
    const auto stopping = Clock::now();
    watcher.stop();
    EXPECT_LT(Clock::now() - stopping, milliseconds(900));
}

TEST(NetworkDeviceModem, TheWaitEndsWithTheCloseAndWithTheLoss) {
    for (const bool loss : {false, true}) {
        SCOPED_TRACE(loss ? "loss" : "close");
        ProtocolPeer peer;
        RecordingNetworkEvents events;
        auto device = openRfc2217(peer, events);
        ASSERT_TRUE(device);
        std::atomic<int> waited{-1};
        std::thread waiter([&] { waited = device->waitModemLineChange(kInputLines); });
        if (loss) peer.closeConnection();
        else device->markClosing();
        {
            test::Watchdog guard("waitModemLineChange() at the close or the loss");
            waiter.join();
        }
        EXPECT_EQ(waited.load(), loss ? EIO : ECANCELED);
    }
}

}  // namespace
}  // namespace quillon
