// The conversation with both workers on a pseudo-terminal: sent messages on
// lines of their own beside what was received, in the area and the receive
// file alike; frames cut at the silence between the device's writes with
// their verdicts and Modbus meanings; a device that answers a read with a
// good and then a bad CRC; automatic replies sent through the send worker
// with their checksum, and the limit of replies waiting.
#include "FakeWindow.h"
#include "PtyPair.h"
#include "RecvFileScratch.h"
#include "RecvWorker.h"
#include "SendWorker.h"

#include "text/Checksum.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using test::FakeWindow;
using test::FakeWindowState;
using test::PtyPair;

constexpr WorkerWaits kWakeOnly{-1, -1};
constexpr int kGuardMs = test::kGuardMs;

const std::string kRead("\x01\x03\x00\x00\x00\x01", 6);          // read holding register 0 of unit 1
const std::string kAnswer("\x01\x03\x02\x00\x2A", 5);            // its value 42
std::string withCrc(const std::string& body) { return body + checksumBytes(kChecksumCrc16Modbus, body); }

class ConversationTest : public ::testing::Test {
protected:
    void SetUp() override {
        int error = 0;
        m_device = openSerialDevice(m_pty.slavePath(), m_pty.lockFolder(), error);
        ASSERT_TRUE(m_device) << "errno " << error;
        m_link.m_hComm.store(m_device);
        // The program's texts read as they are written here.
        m_link.m_nTextEncoding.store(TextEncoding::Utf8);
        m_link.m_bRecvEnable.store(true);
        m_link.m_wake.notify();
        m_recv.start();
        m_send.start();
    }

    void TearDown() override {
        m_recv.requestStop();
        m_send.requestStop();
        m_link.m_hComm.close();
        EXPECT_TRUE(m_recv.waitFinished(kGuardMs));
        EXPECT_TRUE(m_send.waitFinished(kGuardMs));
        m_recv.join();
        m_send.join();
    }

    bool areaEndsWith(const std::string& end) {
        const bool ends = m_window.waitFor([&](const FakeWindowState& s) {
            return s.recvArea.size() >= end.size() && s.recvArea.compare(s.recvArea.size() - end.size(), end.size(), end) == 0;
        });
        if (!ends) ADD_FAILURE() << "the area holds: " << ::testing::PrintToString(m_window.state().recvArea);
        return ends;
    }

    // A sent line is shown before its bytes go, and each write is counted
    // once it has returned: the count can follow what the device already has.
    bool sendCountReaches(std::int32_t n) {
        const bool reached =
            m_window.waitFor([&](const FakeWindowState&) { return m_link.m_nSendCount.load() == n; });
        if (!reached) ADD_FAILURE() << "sent " << m_link.m_nSendCount.load() << " bytes, not " << n;
        return reached;
    }

    void sendHex(const std::string& hex, bool crc) {
        m_window.act([&](FakeWindowState& s) {
            s.checks.appendBytes = crc;
            s.checks.appendType = kAppendCrc;
            s.checks.checksumKind = kChecksumCrc16Modbus;
            s.sendArea = {hex, true};
        });
        m_link.m_bSendRequest.store(true);
        m_link.m_wake.notify();
    }

    void frames(std::int32_t check, bool modbus, std::chrono::microseconds silence, std::string end = {}) {
        ConversationRules rules;
        rules.frames = {silence, std::move(end)};
        m_link.m_rules.set(rules);
        m_link.m_nFrameCheck.store(check);
        m_link.m_bModbusDecode.store(modbus);
        m_link.m_bFrameDisplay.store(true);
        m_link.m_wake.notify();
    }

    PtyPair m_pty;
    LinkState m_link;
    FakeWindow m_window{m_link};
    RecvFile m_file;
    std::shared_ptr<SerialDevice> m_device;
    RecvWorker m_recv{m_link, m_window, m_file, kWakeOnly};
    SendWorker m_send{m_link, m_window, m_file, kWakeOnly};
};

// Hex display, "显示发送": the sent line holds the appended CRC, the device's
// answer after it starts a line of its own, the file holds what the area
// shows, and the counters count bytes, not lines.
TEST_F(ConversationTest, SentLinesStandBesideReceivedDataInTheAreaAndTheFile) {
    test::RecvFileScratch scratch;
    ASSERT_EQ(m_file.open(scratch.path("conversation")), 0);
    m_link.m_bHexDisplay.store(true);
    m_link.m_bShowSent.store(true);
    m_pty.send("\x55");
    ASSERT_TRUE(areaEndsWith("55 "));
    sendHex("01 03 00 00 00 01", true);
    EXPECT_EQ(m_pty.receive(8), withCrc(kRead));
    ASSERT_TRUE(areaEndsWith("\r\n→ 01 03 00 00 00 01 84 0A\r\n"));
    m_pty.send(withCrc(kAnswer));
    ASSERT_TRUE(areaEndsWith("39 9B "));
    m_recv.requestStop();
    ASSERT_TRUE(m_recv.waitFinished(kGuardMs));
    const std::string area = m_window.state().recvArea;
    EXPECT_EQ(area, "55 \r\n→ 01 03 00 00 00 01 84 0A\r\n01 03 02 00 2A 39 9B ");
    EXPECT_EQ(test::RecvFileScratch::contents(scratch.path("conversation")), area);
    EXPECT_TRUE(sendCountReaches(8));
    EXPECT_EQ(m_link.m_nRecvCount.load(), 1 + 7);
}

TEST_F(ConversationTest, SentLineInTextDisplayIsInTheAreasEncodingWithAStamp) {
    m_link.m_nTextEncoding.store(TextEncoding::Gbk);
    m_link.m_bShowSent.store(true);
    m_link.m_bRecvStamps.store(true);
    m_window.act([](FakeWindowState& s) {
        s.checks.appendBytes = true;
        s.checks.appendType = kAppendCrLf;
        s.sendArea = {"AT", false};
    });
    m_link.m_bSendRequest.store(true);
    m_link.m_wake.notify();
    EXPECT_EQ(m_pty.receive(4), "AT\r\n");
    // GBK: the arrow is A1 FA; the closing CR LF of the message is the line's own.
    ASSERT_TRUE(areaEndsWith("\xA1\xFA AT\r\n"));
    const std::string area = m_window.state().recvArea;
    ASSERT_EQ(area.size(), 15u + 7u);
    EXPECT_EQ(area.front(), '[');
    EXPECT_EQ(area.substr(13, 2), "] ");
}

// Frames from a device that answers a read twice, once right and once with
// a CRC one bit off, each answer written in two pieces within the silence.
TEST_F(ConversationTest, FramesCarryTheirVerdictAndMeaning) {
    m_link.m_bShowSent.store(true);
    m_link.m_bHexDisplay.store(true);
    frames(kChecksumCrc16Modbus, true, 20ms);
    std::string bad = withCrc(kAnswer);
    bad.back() ^= 1;
    for (const std::string& answer : {withCrc(kAnswer), bad}) {
        sendHex("01 03 00 00 00 01", true);
        EXPECT_EQ(m_pty.receive(8), withCrc(kRead));
        m_pty.send(answer.substr(0, 3));
        std::this_thread::sleep_for(2ms);
        m_pty.send(answer.substr(3));
        ASSERT_TRUE(areaEndsWith(answer == bad ? "(应为 39 9B)\r\n" : "读保持寄存器 应答: 值 002A (42)\r\n"));
    }
    const std::string sent = "→ 01 03 00 00 00 01 84 0A  校验正确  从站 1 读保持寄存器 请求: 起始 0000 (0), 数量 1\r\n";
    EXPECT_EQ(m_window.state().recvArea,
              sent + "01 03 02 00 2A 39 9B  校验正确  从站 1 读保持寄存器 应答: 值 002A (42)\r\n" + sent +
                  "01 03 02 00 2A 39 9A  校验错误 (应为 39 9B)\r\n");
}

TEST_F(ConversationTest, EndBytesCutFramesWithoutWaiting) {
    frames(-1, false, 0us, "\r\n");
    m_pty.send("ab\r\ncd\r\nef");
    ASSERT_TRUE(areaEndsWith("63 64 0D 0A\r\n"));
    EXPECT_EQ(m_window.state().recvArea, "61 62 0D 0A\r\n63 64 0D 0A\r\n");
}

TEST_F(ConversationTest, AutomaticReplyCarriesItsChecksumAndIsShownAsSent) {
    m_link.m_bShowSent.store(true);
    m_link.m_bHexDisplay.store(true);
    ConversationRules rules;
    rules.frames.silence = 5ms;
    rules.replyCheck = kChecksumCrc16Modbus;
    rules.replies.push_back({true, *parseBytePattern("01 03 00 00 ?? ??"), kAnswer, 0ms});
    m_link.m_rules.set(rules);
    m_link.m_bAutoReply.store(true);
    m_link.m_bFrameDisplay.store(true);
    m_link.m_wake.notify();
    m_pty.send(withCrc(kRead));
    EXPECT_EQ(m_pty.receive(7), withCrc(kAnswer));
    ASSERT_TRUE(areaEndsWith("→ 01 03 02 00 2A 39 9B\r\n"));
    EXPECT_EQ(m_window.state().recvArea, "01 03 00 00 00 01 84 0A\r\n→ 01 03 02 00 2A 39 9B\r\n");
    EXPECT_TRUE(sendCountReaches(7));
}

TEST_F(ConversationTest, RepliesBeyondSixtyFourWaitingAreDropped) {
    ConversationRules rules;
    rules.replies.push_back({true, *parseBytePattern("41"), "B", 60000ms});
    m_link.m_rules.set(rules);
    m_link.m_bAutoReply.store(true);
    m_link.m_wake.notify();
    // Outside frame display, each received line is matched.
    std::string lines;
    for (std::size_t i = 0; i < kMaxWaitingReplies; ++i) lines += "A\n";
    m_pty.send(lines);
    ASSERT_TRUE(m_window.waitFor([&](const FakeWindowState& s) { return s.recvArea.size() == lines.size(); }));
    EXPECT_FALSE(m_link.m_bRepliesDropped.load());
    m_pty.send("A\n");
    ASSERT_TRUE(m_window.waitFor([&](const FakeWindowState& s) { return s.recvArea.size() == lines.size() + 2; }));
    EXPECT_TRUE(m_link.m_bRepliesDropped.load());
    m_link.m_replies.clear();
}

}  // namespace
}  // namespace quillon
