// The receive worker against a recording device and a fake window: what each
// read counts and appends, the carried lead byte, the limits of a pass, the
// receive file, counter resets, waiting without spinning, and a pause after
// a fast read.
#include "FakeDevice.h"
#include "FakeWindow.h"
#include "RecvFileScratch.h"
#include "RecvWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillon {
namespace {

using namespace std::string_literals;
using test::FakeDevice;
using test::FakeDeviceState;
using test::FakeWindow;
using test::FakeWindowState;
using test::kWaitGuardMs;
using Log = std::vector<std::string>;

// Waits without a time limit, so that a pass happens only when something
// wakes the worker: a test can then count passes exactly.
constexpr WorkerWaits kWakeOnly{-1, -1};

class RecvWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_link.m_hComm.store(m_device);
        m_link.m_bRecvEnable.store(true);
        m_worker.start();
        ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.idleWaits >= 1; }))
            << "the worker never waited for input";
    }

    void TearDown() override {
        m_worker.requestStop();
        EXPECT_TRUE(m_worker.waitFinished(kWaitGuardMs));
        m_worker.join();
    }

    // The device sends `bytes`; returns once the worker has dealt with them
    // and waits for input again.
    void feed(FakeDevice& device, std::string_view bytes) {
        const int idle = device.arrive(bytes);
        ASSERT_TRUE(device.waitFor([&](const FakeDeviceState& s) { return s.idleWaits > idle; }));
    }
    void feed(std::string_view bytes) { feed(*m_device, bytes); }

    // What the window was asked to do while `step` ran.
    template <class Step>
    Log requestsDuring(Step step) {
        const std::size_t before = m_window.log().size();
        step();
        const Log log = m_window.log();
        return Log(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    }

    LinkState m_link;
    FakeWindow m_window{m_link};
    RecvFile m_file;
    std::shared_ptr<FakeDevice> m_device = std::make_shared<FakeDevice>();
    RecvWorker m_worker{m_link, m_window, m_file, kWakeOnly};
};

// One read: the bytes the device sends, the display mode, what the window is
// asked to do, and the text encoding chosen.
struct Read {
    std::string bytes;
    bool hexDisplay;
    Log requests;
    TextEncoding encoding = TextEncoding::Gbk;
};

struct ReadSequence {
    const char* name;
    std::vector<Read> reads;
};

std::ostream& operator<<(std::ostream& os, const ReadSequence& s) { return os << s.name; }

class RecvWorkerReads : public RecvWorkerTest, public ::testing::WithParamInterface<ReadSequence> {};

TEST_P(RecvWorkerReads, CountsAndAppendsEachRead) {
    int index = 0;
    for (const Read& read : GetParam().reads) {
        m_link.m_bHexDisplay.store(read.hexDisplay);
        m_link.m_nTextEncoding.store(read.encoding);
        EXPECT_EQ(requestsDuring([&] { feed(read.bytes); }), read.requests) << "read " << index;
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecvWorkerReads, ::testing::Values(
    ReadSequence{"OkCrLf", {{"OK\r\n", false, {"append text OK\r\n", "recv 4"}}}},
    ReadSequence{"ControlBytes", {{"\x41\x09\x00\x7F\x42"s, false, {"append text A\b\b\bB", "recv 5"}}}},
    // 中 is D6 D0: the first read counts its byte and appends nothing.
    ReadSequence{"CharacterSplitAcrossReads", {{"\xD6", false, {"recv 1"}},
                                               {"\xD0", false, {"append text \xD6\xD0", "recv 2"}}}},
    ReadSequence{"LeadHeldAfterText", {{"AB\xD6", false, {"append text AB", "recv 3"}},
                                       {"\xD0" "C", false, {"append text \xD6\xD0" "C", "recv 5"}}}},
    ReadSequence{"ZeroTrailShownAsControlByte", {{"\x81\x00\x41"s, false, {"append text \x81\x08" "A", "recv 3"}}}},
    ReadSequence{"HexDisplay", {{"OK\r\n", true, {"append hex 4F 4B 0D 0A ", "recv 4"}}}},
    // Hex display shows every byte as it comes; the held lead byte waits for text display.
    ReadSequence{"LeadHeldAcrossHexDisplay", {{"\xD6", false, {"recv 1"}},
                                              {"A\xB0", true, {"append hex 41 B0 ", "recv 3"}},
                                              {"\xD0", false, {"append text \xD6\xD0", "recv 4"}}}},
    // 中 in UTF-8 is E4 B8 AD: held until it is whole.
    ReadSequence{"Utf8CharacterSplitAcrossReads",
                 {{"\xE4\xB8", false, {"recv 2"}, TextEncoding::Utf8},
                  {"\xAD" "A", false, {"append utf-8 \xE4\xB8\xAD" "A", "recv 4"}, TextEncoding::Utf8}}},
    ReadSequence{"Utf8StrayLeadBeforeCrLf", {{"\xE4\r\n", false, {"append utf-8 \xE4\r\n", "recv 3"},
                                              TextEncoding::Utf8}}},
    // The encoding switched mid-stream: the held lead byte goes in front of
    // the read after the switch, which is decoded the new way.
    ReadSequence{"GbkThenUtf8", {{"\xD6\xD0\xE4", false, {"append text \xD6\xD0", "recv 3"}},
                                 {"\xB8\xAD", false, {"append utf-8 \xE4\xB8\xAD", "recv 5"}, TextEncoding::Utf8}}}));

TEST_F(RecvWorkerTest, Reads4100BytesInOnePass) {
    const std::string flood(RecvWorker::kMaxRead, 'x');
    EXPECT_EQ(requestsDuring([&] { feed(flood); }), (Log{"append text " + flood, "recv 4100"}));
}

TEST_F(RecvWorkerTest, DropsMoreThan4100WaitingBytesUncounted) {
    const std::string flood(RecvWorker::kMaxRead + 1, 'x');
    EXPECT_EQ(requestsDuring([&] { feed(flood); }), Log{});
    EXPECT_EQ(m_device->state().ops, Log{"purge"});
    EXPECT_EQ(requestsDuring([&] { feed("A"); }), (Log{"append text A", "recv 1"}));
}

// The user changes an option and the device sends at once, both as the worker
// starts a pass: the bytes are handled as the new option says.
struct SwitchAtPassStart {
    const char* name;
    bool stopReceiving;  // else hex display is switched on
    Log requests;
    std::string leftQueued;
};

std::ostream& operator<<(std::ostream& os, const SwitchAtPassStart& c) { return os << c.name; }

class RecvWorkerSwitch : public RecvWorkerTest, public ::testing::WithParamInterface<SwitchAtPassStart> {};

TEST_P(RecvWorkerSwitch, BytesSentAfterTheSwitchFollowIt) {
    const SwitchAtPassStart& c = GetParam();
    std::atomic<bool> switched{false};
    m_device->beforeQueued = [&] {
        if (switched.exchange(true)) return;
        if (c.stopReceiving) m_link.m_bRecvEnable.store(false);
        else m_link.m_bHexDisplay.store(true);
        m_device->arrive("OK");
    };
    const Log requests = requestsDuring([&] {
        // Any change of the link state starts a pass; the stop lets it end.
        m_link.m_wake.notify();
        ASSERT_TRUE(m_device->waitFor([&](const FakeDeviceState&) { return switched.load(); }));
        m_worker.requestStop();
        ASSERT_TRUE(m_worker.waitFinished(kWaitGuardMs));
        m_worker.join();
    });
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(m_device->state().input, c.leftQueued);
    // The hook refers to this body's locals: gone before the worker runs again.
    m_device->beforeQueued = nullptr;
    m_worker.start();
}

INSTANTIATE_TEST_SUITE_P(Table, RecvWorkerSwitch, ::testing::Values(
    SwitchAtPassStart{"HexDisplayOn", false, {"append hex 4F 4B ", "recv 2"}, ""},
    SwitchAtPassStart{"ReceivingStopped", true, {}, "OK"}),
    [](const ::testing::TestParamInfo<SwitchAtPassStart>& row) { return std::string(row.param.name); });

TEST_F(RecvWorkerTest, ReceiveFileGetsExactlyWhatIsAppended) {
    test::RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    ASSERT_EQ(m_file.open(path), 0);
    feed("AB\xD6");
    feed("\xD0\x01");
    m_link.m_bHexDisplay.store(true);
    feed("OK");
    m_link.m_bHexDisplay.store(false);
    // Clearing 1059 closes the file.
    ASSERT_EQ(m_file.close(), 0);
    feed("unticked");

    EXPECT_EQ(test::RecvFileScratch::contents(path), "AB\xD6\xD0\b4F 4B ");
    EXPECT_EQ(m_window.state().recvArea, "AB\xD6\xD0\b4F 4B unticked");
}

// The user clears 1059 the moment a read is shown: the file holds it.
TEST_F(RecvWorkerTest, WhatIsShownBeforeTheFileIsClosedIsInIt) {
    test::RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    ASSERT_EQ(m_file.open(path), 0);
    m_window.afterAppend = [this] { EXPECT_EQ(m_file.close(), 0); };
    feed("AB");
    // The worker waits for input again: nothing calls the hook meanwhile.
    m_window.afterAppend = nullptr;
    feed("CD");
    EXPECT_EQ(test::RecvFileScratch::contents(path), "AB");
    EXPECT_EQ(m_window.state().recvArea, "ABCD");
}

// Whatever the encoding, the receive file gets the bytes as code page 936
// renders them; each append says how many bytes read it shows.
TEST_F(RecvWorkerTest, TheReceiveFileDoesNotDependOnTheEncoding) {
    test::RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    ASSERT_EQ(m_file.open(path), 0);
    const std::string sent[] = {"\xE4\xB8", "\xAD\x09\xFF", "\xD6", std::string("\xD0\x00" "A", 3)};
    const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Gbk, TextEncoding::Utf8, TextEncoding::Gbk};
    for (int i = 0; i < 4; ++i) {
        m_link.m_nTextEncoding.store(encodings[i]);
        feed(sent[i]);
    }
    ASSERT_EQ(m_file.close(), 0);
    // 09 after the lead byte AD is its trail byte; 00 after D0 is shown as 08.
    EXPECT_EQ(test::RecvFileScratch::contents(path), "\xE4\xB8\xAD\x09\xFF\xD6\xD0\x08" "A");
    EXPECT_EQ(m_window.state().recvArea, test::RecvFileScratch::contents(path));
    // A read that appends nothing is told with the next append: the appends
    // say how many bytes were read in all.
    EXPECT_EQ(m_window.state().received, 9u);
}

// Stamps on: the text the area gets is the text the file gets, stamps and
// all; the counter counts only the bytes received.
TEST_F(RecvWorkerTest, StampsGoToTheAreaAndTheFileAlike) {
    test::RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    ASSERT_EQ(m_file.open(path), 0);
    m_link.m_bRecvStamps.store(true);
    feed("A\r\nB");
    m_link.m_bHexDisplay.store(true);
    feed("C");
    ASSERT_EQ(m_file.close(), 0);
    const std::string area = m_window.state().recvArea;
    EXPECT_EQ(test::RecvFileScratch::contents(path), area);
    // "[hh:mm:ss.mmm] A\r\n[hh:mm:ss.mmm] B43 ", the hex read within 50 ms or not.
    ASSERT_GE(area.size(), 2 * 15 + 4u);
    EXPECT_EQ(area.substr(0, 1), "[");
    EXPECT_EQ(area.substr(13, 4), "] A\r");
    EXPECT_EQ(area.substr(17, 2), "\n[");
    EXPECT_EQ(area.substr(31, 3), "] B");
    EXPECT_EQ(m_link.m_nRecvCount.load(), 5);
}

TEST_F(RecvWorkerTest, FailedFileWriteIsReportedOnce) {
    ASSERT_EQ(m_file.open("/dev/full"), 0);
    EXPECT_EQ(requestsDuring([&] { feed("A"); }), (Log{"append text A", "file error " + std::to_string(ENOSPC), "recv 1"}));
    EXPECT_EQ(requestsDuring([&] { feed("B"); }), (Log{"append text B", "recv 2"}));
}

TEST_F(RecvWorkerTest, CounterResetIsNeverUndone) {
    feed("abc");
    m_window.resetRecvCount();
    EXPECT_EQ(requestsDuring([&] { feed("de"); }), (Log{"append text de", "recv 2"}));
    EXPECT_EQ(m_link.m_nRecvCount.load(), 2);
}

// Resets and reads race. A shown total may include only bytes read after the
// last reset, and at most the one read that was in hand when it came.
TEST_F(RecvWorkerTest, ResetsDuringAFloodNeverShowATotalFromBeforeThem) {
    m_device->onRead = [this](std::size_t n) {
        m_window.act([n](FakeWindowState& s) { s.log.push_back("read " + std::to_string(n)); });
    };
    std::thread resetter([this] {
        for (int i = 0; i < 300; ++i) {
            m_window.resetRecvCount();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 3000; ++i) m_device->arrive(std::string(1 + i % 7, 'z'));
    resetter.join();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.input.empty(); }));
    feed("end");

    long sinceReset = 0;
    long inHand = 0;
    long lastRead = 0;
    bool readUnshown = false;
    int resets = 0;
    for (const std::string& line : m_window.log()) {
        if (line.rfind("read ", 0) == 0) {
            lastRead = std::stol(line.substr(5));
            sinceReset += lastRead;
            readUnshown = true;
        } else if (line == "reset recv") {
            inHand = readUnshown ? lastRead : 0;
            sinceReset = 0;
            ++resets;
        } else if (line.rfind("recv ", 0) == 0) {
            EXPECT_LE(std::stol(line.substr(5)), sinceReset + inHand) << "after reset " << resets;
            readUnshown = false;
        }
    }
    EXPECT_EQ(resets, 300);
    const Log log = m_window.log();
    EXPECT_EQ(log.end()[-2], "append text end");
    EXPECT_EQ(log.back().rfind("recv ", 0), 0u);
}

// Receiving stopped or the port closed: the worker leaves the port alone.
TEST_F(RecvWorkerTest, LeavesThePortAloneWhileStoppedOrClosed) {
    for (const bool closePort : {false, true}) {
        SCOPED_TRACE(closePort ? "port closed" : "receiving stopped");
        auto device = std::make_shared<FakeDevice>();
        m_link.m_bRecvEnable.store(true);
        m_link.m_hComm.store(device);
        m_link.m_wake.notify();
        ASSERT_TRUE(device->waitFor([](const FakeDeviceState& s) { return s.idleWaits >= 1; }));
        feed(*device, "A");

        const int queuedCalls = device->state().queuedCalls;
        if (closePort) m_link.m_hComm.close();
        else m_link.m_bRecvEnable.store(false);
        const std::size_t logSize = m_window.log().size();
        m_link.m_wake.notify();
        device->arrive("unseen");
        // One more wake-up: the worker makes a pass, finds nothing to do and waits again.
        m_link.m_wake.notify();
        m_worker.requestStop();
        ASSERT_TRUE(m_worker.waitFinished(kWaitGuardMs));
        m_worker.join();

        EXPECT_EQ(device->state().queuedCalls, queuedCalls);
        EXPECT_EQ(device->state().input, "unseen");
        EXPECT_EQ(m_window.log().size(), logSize);
        m_worker.start();
    }
}

TEST_F(RecvWorkerTest, LeadByteNeverCrossesIntoTheNextOpening) {
    feed("\xD6");
    ASSERT_TRUE(m_link.m_bDbcsPending.load());
    // The port closed and opened again; even without the open clearing the
    // carry, the held byte belongs to the old opening.
    auto reopened = std::make_shared<FakeDevice>();
    m_link.m_hComm.close();
    m_link.m_hComm.store(reopened);
    m_link.m_wake.notify();
    ASSERT_TRUE(reopened->waitFor([](const FakeDeviceState& s) { return s.idleWaits >= 1; }));
    EXPECT_EQ(requestsDuring([&] { feed(*reopened, "AB"); }), (Log{"append text AB", "recv 3"}));
}

// A vanished adapter answers EIO at once, for ever. The worker must wait, not
// spin: with waits that only a wake-up ends, it makes exactly one pass per
// wake-up.
struct Vanished {
    const char* name;
    bool failStatus;
};

std::ostream& operator<<(std::ostream& os, const Vanished& v) { return os << v.name; }

class RecvWorkerVanished : public RecvWorkerTest, public ::testing::WithParamInterface<Vanished> {};

TEST_P(RecvWorkerVanished, MakesOnePassPerWakeUp) {
    auto device = std::make_shared<FakeDevice>();
    if (GetParam().failStatus) {
        device->refuseStatus(EIO);
    } else {
        device->refuseRead(EIO);
        device->arrive("stuck");
    }
    m_link.m_hComm.store(device);
    m_link.m_wake.notify();
    ASSERT_TRUE(device->waitFor([](const FakeDeviceState& s) { return s.queuedCalls >= 1; }));
    for (int wake = 1; wake <= 3; ++wake) {
        m_link.m_wake.notify();
        ASSERT_TRUE(device->waitFor([&](const FakeDeviceState& s) { return s.queuedCalls >= 1 + wake; }));
    }
    m_worker.requestStop();
    ASSERT_TRUE(m_worker.waitFinished(kWaitGuardMs));
    EXPECT_EQ(device->state().queuedCalls, 4);
    EXPECT_EQ(device->state().waitEntries, 0) << "a refusing device is not waited on";
    EXPECT_EQ(m_link.m_nRecvCount.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, RecvWorkerVanished,
                         ::testing::Values(Vanished{"StatusRefused", true}, Vanished{"ReadRefused", false}));

TEST_F(RecvWorkerTest, StopEndsAWaitForInputOrForWork) {
    EXPECT_FALSE(m_worker.finished());
    m_worker.requestStop();
    EXPECT_TRUE(m_worker.waitFinished(kWaitGuardMs));
    m_worker.join();

    m_link.m_bRecvEnable.store(false);
    m_worker.start();
    m_link.m_wake.notify();
    m_worker.requestStop();
    EXPECT_TRUE(m_worker.waitFinished(kWaitGuardMs));
}

// With the window's next show far off, the worker reads, then sleeps until
// just before that show rather than wake for every byte: input alone does
// not wake it, a change of the link state does. The first read after the
// quiet start gives no rate, so the byte after it is still taken as it
// comes. Every read is counted, queued and reported in order as it is taken.
TEST(RecvWorkerShowTest, ReadsAgainForTheWindowsNextShowNotForEachByte) {
    LinkState link;
    FakeWindow window{link};
    window.nextShowIn = std::chrono::minutes(10);
    RecvFile file;
    const auto device = std::make_shared<FakeDevice>();
    RecvWorker worker{link, window, file, kWakeOnly};
    link.m_hComm.store(device);
    link.m_bRecvEnable.store(true);
    worker.start();
    ASSERT_TRUE(device->waitFor([](const FakeDeviceState& s) { return s.idleWaits >= 1; }));
    const auto logEndsWith = [&](const std::string& line, int timeoutMs = kWaitGuardMs) {
        return window.waitFor([&](const FakeWindowState& s) { return !s.log.empty() && s.log.back() == line; },
                              timeoutMs);
    };
    Log expected;
    int count = 0;
    const auto arrive = [&](const std::string& bytes) {
        device->arrive(bytes);
        count += static_cast<int>(bytes.size());
        expected.push_back("append text " + bytes);
        expected.push_back("recv " + std::to_string(count));
    };

    // Bytes 10 ms apart: a slow device, whose queue would take half a minute
    // to fill (bytes microseconds apart would be a fast one, slept on only
    // briefly).
    const auto arriveLater = [&](const std::string& bytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        arrive(bytes);
    };
    arrive("A");
    ASSERT_TRUE(logEndsWith("recv 1"));
    arriveLater("B");
    ASSERT_TRUE(logEndsWith("recv 2"));
    // From here on a byte waits for the show. A machine that stalled the
    // worker longer than a stream's read span between two bytes has it take
    // the next as it comes once more, so a few bytes are offered.
    bool waited = false;
    for (int i = 0; i < 5 && !waited; ++i) {
        arriveLater("C");
        // Given the time to take C, a worker waiting for input would have.
        waited = !logEndsWith("recv " + std::to_string(count), 200);
    }
    ASSERT_TRUE(waited);
    link.m_wake.notify();
    ASSERT_TRUE(logEndsWith("recv " + std::to_string(count)));
    arrive("DE");
    link.m_wake.notify();
    ASSERT_TRUE(logEndsWith("recv " + std::to_string(count)));

    worker.requestStop();
    ASSERT_TRUE(worker.waitFinished(kWaitGuardMs));
    worker.join();
    EXPECT_EQ(window.log(), expected);
}

// A small read soon after a fast one is a pause of the stream, not a slow
// device: slept on by the pause's "rate" (a byte in 5 ms: 15 s to the plan),
// the worker would leave the rest of the stream unread while it fills the
// queue. After a read of 3968 to 4094 bytes, which counts as full as one of
// the queue's whole 4095 does (Linux throttles the driver from that mark),
// the next byte is taken as it comes; after a read at 400 kB/s, the worker
// sleeps by the stream's rate so far (some 200 kB/s: 10 ms) and then waits
// for input again.
struct FastRead {
    const char* name;
    std::string lead;  // read about 5 ms before, so that `fast` gives a rate; none for a full read
    std::string fast;
};

std::ostream& operator<<(std::ostream& os, const FastRead& c) { return os << c.name; }

class RecvWorkerPause : public ::testing::TestWithParam<FastRead> {};

TEST_P(RecvWorkerPause, SmallReadSoonAfterAFastOneIsNotSleptOnForSeconds) {
    using Clock = std::chrono::steady_clock;
    const FastRead& c = GetParam();
    LinkState link;
    FakeWindow window{link};
    window.nextShowIn = std::chrono::minutes(10);
    RecvFile file;
    const auto device = std::make_shared<FakeDevice>();
    std::mutex readsMutex;
    std::vector<std::pair<Clock::time_point, std::size_t>> reads;
    device->onRead = [&](std::size_t n) {
        std::lock_guard lock(readsMutex);
        reads.emplace_back(Clock::now(), n);
    };
    RecvWorker worker{link, window, file, kWakeOnly};
    link.m_hComm.store(device);
    link.m_bRecvEnable.store(true);
    worker.start();
    ASSERT_TRUE(device->waitFor([](const FakeDeviceState& s) { return s.idleWaits >= 1; }));
    const auto idleWaitsAbove = [&](int n) {
        return device->waitFor([n](const FakeDeviceState& s) { return s.idleWaits > n; });
    };
    const auto arriveLater = [&](const std::string& bytes) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return device->arrive(bytes);
    };

    // Only a small read within a tenth of a second of the fast one shows the
    // rule; a machine that stalled the test past it has the stream start
    // again, after a quiet spell that makes the lead's read give no rate.
    bool shown = false;
    for (int attempt = 0; attempt < 5 && !shown; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (!c.lead.empty()) {
            ASSERT_TRUE(idleWaitsAbove(device->arrive(c.lead)));
        }
        // Read whole, then nothing is left: the worker waits for input.
        ASSERT_TRUE(idleWaitsAbove(c.lead.empty() ? device->arrive(c.fast) : arriveLater(c.fast)));
        const int beforeByte = arriveLater("b");
        const bool waitsForInput = idleWaitsAbove(beforeByte);
        Clock::duration afterFast{};
        {
            std::lock_guard lock(readsMutex);
            ASSERT_GE(reads.size(), 2u);
            ASSERT_EQ(reads[reads.size() - 2].second, c.fast.size()) << "the fast bytes came in more than one read";
            afterFast = reads.back().first - reads[reads.size() - 2].first;
        }
        if (afterFast < std::chrono::milliseconds(90)) {
            shown = true;
            EXPECT_TRUE(waitsForInput) << "the byte a moment after the fast read was slept on for seconds";
        } else if (!waitsForInput) {
            link.m_wake.notify();
            ASSERT_TRUE(idleWaitsAbove(beforeByte));
        }
    }
    EXPECT_TRUE(shown) << "the test was never let read within a tenth of a second of the fast read";

    worker.requestStop();
    ASSERT_TRUE(worker.waitFinished(kWaitGuardMs));
    worker.join();
}

INSTANTIATE_TEST_SUITE_P(Table, RecvWorkerPause, ::testing::Values(
    FastRead{"AtTheThrottleMark", "", std::string(3968, 'a')},
    FastRead{"AtFourHundredKilobytesASecond", "A", std::string(2000, 'a')}),
    [](const ::testing::TestParamInfo<FastRead>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
