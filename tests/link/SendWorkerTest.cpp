// The send worker against a recording device and a fake window: the steps of
// a message in order, the parity of each write in multi-machine mode, hex
// payloads with halves carried between sends, merging of requests, and
// stopping while a write hangs.
#include "Checksum.h"
#include "FakeDevice.h"
#include "FakeWindow.h"
#include "RecvFileScratch.h"
#include "SendWorker.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <string>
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

constexpr WorkerWaits kWakeOnly{-1, -1};

class SendWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_link.m_byAddress.store(1);
        m_link.m_hComm.store(m_device);
        m_worker.start();
    }

    void TearDown() override { stop(); }

    // Ends the worker; it finishes the message in hand first, so the logs are complete.
    void stop() {
        m_worker.requestStop();
        EXPECT_TRUE(m_worker.waitFinished(kWaitGuardMs));
        m_worker.join();
    }

    // What the send command does: set the request and wake the worker.
    void request() {
        m_link.m_bSendRequest.store(true);
        m_link.m_wake.notify();
    }

    // Requests a message and stops the worker once it has reached the
    // payload: it finishes that message, so the logs then hold all of it.
    void sendAndStop() {
        const int taken = m_window.state().payloadsTaken;
        request();
        ASSERT_TRUE(m_window.waitFor([&](const FakeWindowState& s) { return s.payloadsTaken > taken; }));
        stop();
    }

    void sendOnce(const SendChecks& checks, const SendPayload& payload) {
        m_window.act([&](FakeWindowState& s) {
            s.checks = checks;
            s.sendArea = payload;
        });
        sendAndStop();
    }

    LinkState m_link;
    FakeWindow m_window{m_link};
    RecvFile m_file;
    std::shared_ptr<FakeDevice> m_device = std::make_shared<FakeDevice>();
    SendWorker m_worker{m_link, m_window, m_file, kWakeOnly};
};

SendChecks appended(std::int32_t type, std::uint8_t byte = 1) {
    SendChecks c;
    c.appendBytes = true;
    c.appendType = type;
    c.appendByte = byte;
    return c;
}

// One message: the controls, the send area, what the window is asked and
// what the device is given.
struct Message {
    const char* name;
    SendChecks checks;
    SendPayload payload;
    Log requests;
    Log device;
};

std::ostream& operator<<(std::ostream& os, const Message& m) { return os << m.name; }

class SendWorkerMessages : public SendWorkerTest, public ::testing::WithParamInterface<Message> {};

TEST_P(SendWorkerMessages, WritesTheStepsInOrder) {
    sendOnce(GetParam().checks, GetParam().payload);
    EXPECT_EQ(m_window.log(), GetParam().requests);
    EXPECT_EQ(m_device->state().ops, GetParam().device);
    EXPECT_FALSE(m_link.m_bSendRequest.load());
}

SendChecks addressMode() {
    SendChecks c = appended(0);
    c.addressMode = true;
    return c;
}

// "41 " n times: hex byte text of n letters A, 3n characters.
std::string hexTriplets(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "41 ";
    return text;
}

SendChecks checksum(std::int32_t kind, bool address = false) {
    SendChecks c = appended(kAppendCrc);
    c.checksumKind = kind;
    c.addressMode = address;
    return c;
}

SendChecks autoResend() {
    SendChecks c;
    c.autoResend = true;
    return c;
}

INSTANTIATE_TEST_SUITE_P(Table, SendWorkerMessages, ::testing::Values(
    Message{"TextWithCr", appended(0), {"AT", false},
            {"button off", "send 2", "button on", "send 3"},
            {"write 41 54 @none", "write 0D @none"}},
    Message{"TextWithCrLfAsTwoWrites", appended(2), {"AT", false},
            {"button off", "send 2", "button on", "send 3", "send 4"},
            {"write 41 54 @none", "write 0D @none", "write 0A @none"}},
    Message{"Lf", appended(1), {"A", false},
            {"button off", "send 1", "button on", "send 2"}, {"write 41 @none", "write 0A @none"}},
    Message{"ChosenByte", appended(3, 0x7E), {"A", false},
            {"button off", "send 1", "button on", "send 2"}, {"write 41 @none", "write 7E @none"}},
    // "CRC校验": the checksum of the message's bytes, one byte per write in
    // the protocol's byte order (CRC-16/MODBUS low byte first).
    Message{"CrcModbusOfTheText", checksum(kChecksumCrc16Modbus), {"123456789", false},
            {"button off", "send 9", "button on", "send 10", "send 11"},
            {"write 31 32 33 34 35 36 37 38 39 @none", "write 37 @none", "write 4B @none"}},
    Message{"CrcModbusOfHexInputCoversTheBytesNotTheirText", checksum(kChecksumCrc16Modbus),
            {"01 03 00 00 00 01", true},
            {"button off", "send 6", "button on", "send 7", "send 8"},
            {"write 01 03 00 00 00 01 @none", "write 84 @none", "write 0A @none"}},
    Message{"CrcCcittFalseHighByteFirst", checksum(kChecksumCrc16CcittFalse), {"123456789", false},
            {"button off", "send 9", "button on", "send 10", "send 11"},
            {"write 31 32 33 34 35 36 37 38 39 @none", "write 29 @none", "write B1 @none"}},
    Message{"Crc8", checksum(kChecksumCrc8), {"123456789", false},
            {"button off", "send 9", "button on", "send 10"},
            {"write 31 32 33 34 35 36 37 38 39 @none", "write F4 @none"}},
    Message{"Sum8", checksum(kChecksumSum8), {"123456789", false},
            {"button off", "send 9", "button on", "send 10"},
            {"write 31 32 33 34 35 36 37 38 39 @none", "write DD @none"}},
    Message{"Xor8", checksum(kChecksumXor8), {"123456789", false},
            {"button off", "send 9", "button on", "send 10"},
            {"write 31 32 33 34 35 36 37 38 39 @none", "write 31 @none"}},
    Message{"CrcOfAnEmptyMessage", checksum(kChecksumCrc16Modbus), {"", false},
            {"button off", "send 0", "button on", "send 1", "send 2"},
            {"write @none", "write FF @none", "write FF @none"}},
    // The address byte is not part of the message the checksum covers; the
    // checksum goes out with space parity like the rest.
    Message{"CrcLeavesOutTheAddressByte", checksum(kChecksumCrc16Modbus, true), {"01 03 00 00 00 01", true},
            {"send 1", "button off", "send 7", "button on", "send 8", "send 9"},
            {"parity mark", "write 01 @mark", "parity space", "write 01 03 00 00 00 01 @space", "write 84 @space",
             "write 0A @space"}},
    Message{"AppendedBytesOff", {}, {"A", false}, {"button off", "send 1", "button on"}, {"write 41 @none"}},
    // The address byte leaves alone with mark parity, the rest with space
    // parity, and each switch waits for what was written before it.
    Message{"AddressByte", addressMode(), {"AB", false},
            {"send 1", "button off", "send 3", "button on", "send 4"},
            {"parity mark", "write 01 @mark", "parity space", "write 41 42 @space", "write 0D @space"}},
    Message{"EmptySendArea", appended(0), {"", false},
            {"button off", "send 0", "button on", "send 1"}, {"write @none", "write 0D @none"}},
    Message{"HexWholeBytes", {}, {"01 02 0A", true}, {"button off", "send 3", "button on"}, {"write 01 02 0A @none"}},
    Message{"HexLoneDigitNotRead", {}, {"01 02 0", true}, {"button off", "send 2", "button on"}, {"write 01 02 @none"}},
    Message{"HexLowerCaseKeepsTheHalf", {}, {"41 4a", true}, {"button off", "send 2", "button on"},
            {"write 41 41 @none"}},
    // With automatic resend the send button is the stop control.
    Message{"AutoResendKeepsTheButton", autoResend(), {"A", false}, {"send 1"}, {"write 41 @none"}},
    // No more than the send area holds: only a text set from code is longer.
    Message{"TextCappedAtTheSendAreaLimit", {}, {std::string(5000, 'x'), false},
            {"button off", "send 4096", "button on"}, {"write " + test::hexBytes(std::string(4096, 'x')) + " @none"}},
    // A double-byte character that would straddle the cap is left out whole.
    Message{"CapKeepsCharactersWhole", {}, {std::string(4095, 'x') + "\xD6\xD0", false},
            {"button off", "send 4095", "button on"},
            {"write " + test::hexBytes(std::string(4095, 'x')) + " @none"}},
    Message{"HexCappedAtTheSendAreaLimit", {}, {hexTriplets(1366), true},
            {"button off", "send 1365", "button on"}, {"write " + test::hexBytes(std::string(1365, 'A')) + " @none"}}));

// Line break display: CR LF before a send, only in text display, while
// receiving, with something in the receive area.
struct LineBreakCase {
    const char* name;
    bool lineBreakDisplay;
    bool stopReceiving;
    bool hexDisplay;
    std::string recvArea;
    bool breakExpected;
};

std::ostream& operator<<(std::ostream& os, const LineBreakCase& c) { return os << c.name; }

class SendWorkerLineBreak : public SendWorkerTest, public ::testing::WithParamInterface<LineBreakCase> {};

TEST_P(SendWorkerLineBreak, ComesFirstWhenItsConditionsHold) {
    const LineBreakCase& c = GetParam();
    SendChecks checks = appended(0);
    checks.lineBreakDisplay = c.lineBreakDisplay;
    checks.stopReceiving = c.stopReceiving;
    checks.hexDisplay = c.hexDisplay;
    m_window.act([&](FakeWindowState& s) { s.recvArea = c.recvArea; });
    sendOnce(checks, {"AT", false});
    Log expected{"button off", "send 2", "button on", "send 3"};
    // The break is queued, then shown with the receive counter.
    if (c.breakExpected) expected.insert(expected.begin(), {"append break", "recv 0"});
    EXPECT_EQ(m_window.log(), expected);
    EXPECT_EQ(m_window.state().recvArea, c.recvArea + (c.breakExpected ? "\r\n" : ""));
}

INSTANTIATE_TEST_SUITE_P(Table, SendWorkerLineBreak, ::testing::Values(
    LineBreakCase{"Holds", true, false, false, "OK", true},
    LineBreakCase{"EvenAfterABreak", true, false, false, "OK\r\n", true},
    LineBreakCase{"OptionOff", false, false, false, "OK", false},
    LineBreakCase{"ReceivingStopped", true, true, false, "OK", false},
    LineBreakCase{"HexDisplay", true, false, true, "OK", false},
    LineBreakCase{"EmptyReceiveArea", true, false, false, "", false}));

TEST_F(SendWorkerTest, LineBreakGoesToTheReceiveFile) {
    test::RecvFileScratch scratch;
    const std::string path = scratch.path("recv.txt");
    ASSERT_EQ(m_file.open(path), 0);
    SendChecks checks;
    checks.lineBreakDisplay = true;
    m_window.act([](FakeWindowState& s) { s.recvArea = "OK"; });
    sendOnce(checks, {"AT", false});
    EXPECT_EQ(test::RecvFileScratch::contents(path), "\r\n");
}

TEST_F(SendWorkerTest, HexHalvesCarryToTheNextSend) {
    m_window.act([](FakeWindowState& s) { s.sendArea = {"4A", true}; });
    request();
    // "button on" is the last step of this message.
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return s.log.size() == 3; }));
    // The high half is no digit: it keeps the 4 of the byte before.
    m_window.act([](FakeWindowState& s) { s.sendArea = {"x5", true}; });
    sendAndStop();
    EXPECT_EQ(m_device->state().ops, (Log{"write 4A @none", "write 45 @none"}));
}

// A request made while the payload is being written is absorbed into that
// message: the request is cleared only after the payload.
TEST_F(SendWorkerTest, RequestDuringThePayloadIsAbsorbed) {
    m_device->holdWritesAfter(1);
    m_window.act([](FakeWindowState& s) {
        s.checks = appended(0);
        s.sendArea = {"AT", false};
    });
    request();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.writeBlocked; }));
    request();
    m_device->release();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.ops.size() == 2; }));
    const bool requestLeft = m_link.m_bSendRequest.load();
    stop();
    EXPECT_FALSE(requestLeft);
    EXPECT_EQ(m_window.state().payloadsTaken, 1);
    EXPECT_EQ(m_device->state().ops, (Log{"write 41 54 @none", "write 0D @none"}));
}

// ... while one made during the appended bytes gets a message of its own.
TEST_F(SendWorkerTest, RequestDuringTheAppendedBytesIsServedNext) {
    m_device->holdWritesAfter(2);
    m_window.act([](FakeWindowState& s) {
        s.checks = appended(0);
        s.sendArea = {"AT", false};
    });
    request();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.writeBlocked; }));
    request();
    m_device->release();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.ops.size() == 4; }));
    stop();
    EXPECT_EQ(m_device->state().ops,
              (Log{"write 41 54 @none", "write 0D @none", "write 41 54 @none", "write 0D @none"}));
}

// A payload handed over in place of the send area's (a quick-send row) is a
// request of its own: sent without m_bSendRequest, leaving the send area's
// content alone, and never merged into a message under way.
TEST_F(SendWorkerTest, AQueuedPayloadIsSentInPlaceOfTheSendArea) {
    m_window.act([](FakeWindowState& s) {
        s.checks = checksum(kChecksumCrc16Modbus, true);
        s.sendArea = {"AREA", false};
    });
    m_window.queue({"01 03 00 00 00 01", true});
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return s.payloadsTaken == 1; }));
    stop();
    EXPECT_EQ(m_device->state().ops,
              (Log{"parity mark", "write 01 @mark", "parity space", "write 01 03 00 00 00 01 @space", "write 84 @space",
                   "write 0A @space"}));
    EXPECT_FALSE(m_link.m_bPayloadQueued.load());
    EXPECT_FALSE(m_link.m_bSendRequest.load());
    EXPECT_EQ(m_window.state().sendArea.bytes, "AREA");
}

TEST_F(SendWorkerTest, ASendOfTheAreaAskedWithAQueuedPayloadFollowsIt) {
    // Both asked for before the worker can start: no port until both stand.
    m_link.m_hComm.close();
    m_window.act([](FakeWindowState& s) { s.sendArea = {"AREA", false}; });
    request();
    m_window.queue({"ROW", false});
    auto device = std::make_shared<FakeDevice>();
    m_link.m_hComm.store(device);
    m_link.m_wake.notify();
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return s.payloadsTaken == 2; }));
    stop();
    EXPECT_EQ(device->state().ops, (Log{"write 52 4F 57 @none", "write 41 52 45 41 @none"}));
    EXPECT_FALSE(m_link.m_bSendRequest.load());
}

TEST_F(SendWorkerTest, APayloadQueuedWhileAMessageIsWrittenIsSentNextNotAbsorbed) {
    // The contrast to RequestDuringThePayloadIsAbsorbed: a row asked for
    // while the send area's message is on its way is a message of its own.
    m_device->holdWritesAfter(1);
    m_window.act([](FakeWindowState& s) { s.sendArea = {"AT", false}; });
    request();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.writeBlocked; }));
    m_window.queue({"ROW", false});
    m_device->release();
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return s.payloadsTaken == 2; }));
    stop();
    EXPECT_EQ(m_device->state().ops, (Log{"write 41 54 @none", "write 52 4F 57 @none"}));
    EXPECT_FALSE(m_link.m_bPayloadQueued.load());
}

TEST_F(SendWorkerTest, ClearAfterSendingEmptiesTheAreaForLaterSends) {
    SendChecks checks = addressMode();
    checks.autoResend = true;
    checks.clearAfterSend = true;
    m_window.act([&](FakeWindowState& s) {
        s.checks = checks;
        s.sendArea = {"AB", false};
    });
    request();
    ASSERT_TRUE(m_window.waitFor([](const FakeWindowState& s) { return !s.log.empty() && s.log.back() == "clear send"; }));
    sendAndStop();
    EXPECT_EQ(m_window.log(), (Log{"send 1", "send 3", "send 4", "clear send", "send 5", "send 5", "send 6", "clear send"}));
    EXPECT_EQ(m_device->state().ops,
              (Log{"parity mark", "write 01 @mark", "parity space", "write 41 42 @space", "write 0D @space",
                   "parity mark", "write 01 @mark", "parity space", "write @space", "write 0D @space"}));
}

TEST_F(SendWorkerTest, WaitsForThePortWithTheRequestKept) {
    m_link.m_hComm.close();
    m_window.act([](FakeWindowState& s) { s.sendArea = {"A", false}; });
    request();
    auto device = std::make_shared<FakeDevice>();
    m_link.m_hComm.store(device);
    m_link.m_wake.notify();
    ASSERT_TRUE(device->waitFor([](const FakeDeviceState& s) { return s.ops.size() == 1; }));
    EXPECT_EQ(device->state().ops, Log{"write 41 @none"});
    EXPECT_TRUE(m_device->state().ops.empty());
}

// Stopping while a write hangs (flow control, a device that takes nothing):
// closing the port cancels the write, what it wrote is counted, and the
// message ends without further waiting.
TEST_F(SendWorkerTest, StopDuringAHangingWriteEndsWhenThePortCloses) {
    m_device->holdWritesAfter(1);
    m_window.act([](FakeWindowState& s) {
        s.checks = appended(2);
        s.sendArea = {"AT", false};
    });
    request();
    ASSERT_TRUE(m_device->waitFor([](const FakeDeviceState& s) { return s.writeBlocked; }));
    m_worker.requestStop();
    m_link.m_hComm.close();
    EXPECT_TRUE(m_worker.waitFinished(kWaitGuardMs));
    const std::string canceled = " error " + std::to_string(ECANCELED);
    EXPECT_EQ(m_device->state().ops,
              (Log{"write 41 @none" + canceled, "write @none" + canceled, "write @none" + canceled}));
    EXPECT_EQ(m_link.m_nSendCount.load(), 1);
    EXPECT_FALSE(m_link.m_bSendRequest.load());
}

TEST_F(SendWorkerTest, VanishedDeviceEndsTheMessageAndClearsTheRequest) {
    m_device->refuseWrites(EIO);
    m_window.act([](FakeWindowState& s) { s.sendArea = {"A", false}; });
    sendAndStop();
    EXPECT_EQ(m_device->state().ops, Log{"write @none error " + std::to_string(EIO)});
    EXPECT_EQ(m_window.log(), (Log{"button off", "send 0", "button on"}));
    EXPECT_FALSE(m_link.m_bSendRequest.load());
}

}  // namespace
}  // namespace quillon
