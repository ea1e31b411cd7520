// RFC 2217's frames and the server's words, byte for byte, and the rule
// that says which answers are overdue.
#include "ComPortAnswers.h"
#include "ComPortControl.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillon {

std::ostream& operator<<(std::ostream& os, NetworkSetting s) {
    return os << "setting " << static_cast<int>(s);
}

std::ostream& operator<<(std::ostream& os, const ComPortAnswers::Overdue& o) {
    return os << "{" << o.setting << ", asked " << o.asked << "}";
}

namespace rfc2217 {

std::ostream& operator<<(std::ostream& os, const ServerWord& w) {
    return os << "{kind " << static_cast<int>(w.kind) << ", " << w.setting << ", value " << w.value
              << ", modem " << int(w.modemState) << "}";
}

namespace {

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

std::string sb(std::initializer_list<int> payload) {
    std::string out = bytes({0xFF, 0xFA, 44});
    out += bytes(payload);
    out += bytes({0xFF, 0xF0});
    return out;
}

TEST(ComPortFrames, CommandsGoOnTheWireAsTheRfcWritesThem) {
    EXPECT_EQ(setBaudRateFrame(115200), sb({1, 0x00, 0x01, 0xC2, 0x00}));
    EXPECT_EQ(setBaudRateFrame(9600), sb({1, 0x00, 0x00, 0x25, 0x80}));
    // 511 = 00 00 01 FF: without the doubling the server would read a
    // three-byte value and a stray command.
    EXPECT_EQ(setBaudRateFrame(511), sb({1, 0x00, 0x00, 0x01, 0xFF, 0xFF}));
    EXPECT_EQ(setBaudRateFrame(0xFFFFFFFF), sb({1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(setDataSizeFrame(5), sb({2, 5}));
    EXPECT_EQ(setDataSizeFrame(8), sb({2, 8}));
    EXPECT_EQ(setModemStateMaskFrame(255), bytes({0xFF, 0xFA, 0x2C, 0x0B, 0xFF, 0xFF, 0xFF, 0xF0}));

    // Parity: none 1, odd 2, even 3, mark 4, space 5.
    const std::pair<std::uint8_t, int> parities[] = {
        {kParityNone, 1}, {kParityOdd, 2}, {kParityEven, 3}, {kParityMark, 4}, {kParitySpace, 5}};
    for (const auto& [parity, wire] : parities) {
        EXPECT_EQ(setParityFrame(parity), sb({3, wire})) << int(parity);
        EXPECT_EQ(parityFromWire(static_cast<std::uint8_t>(wire)), parity);
    }
    // Stop size: one 1, two 2, one and a half 3.
    const std::pair<std::uint8_t, int> stops[] = {{kStopOne, 1}, {kStopTwo, 2}, {kStopOneAndHalf, 3}};
    for (const auto& [stop, wire] : stops) {
        EXPECT_EQ(setStopSizeFrame(stop), sb({4, wire})) << int(stop);
        EXPECT_EQ(stopBitsFromWire(static_cast<std::uint8_t>(wire)), stop);
    }
    EXPECT_FALSE(parityFromWire(0).has_value()) << "0 asks for the value in use; no answer means it";
    EXPECT_FALSE(parityFromWire(6).has_value());
    EXPECT_FALSE(stopBitsFromWire(0).has_value());
    EXPECT_FALSE(stopBitsFromWire(4).has_value());

    // SET-CONTROL: break on 5 / off 6, DTR on 8 / off 9, RTS on 11 / off 12.
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Break, true)), sb({5, 5}));
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Break, false)), sb({5, 6}));
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Dtr, true)), sb({5, 8}));
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Dtr, false)), sb({5, 9}));
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Rts, true)), sb({5, 11}));
    EXPECT_EQ(setControlFrame(controlFor(NetworkSetting::Rts, false)), sb({5, 12}));
}

ServerWord confirmedWord(NetworkSetting s, std::uint32_t v) {
    ServerWord w;
    w.kind = ServerWord::Kind::Confirmed;
    w.setting = s;
    w.value = v;
    return w;
}

ServerWord modemWord(std::uint8_t state) {
    ServerWord w;
    w.kind = ServerWord::Kind::ModemState;
    w.modemState = state;
    return w;
}

TEST(ComPortWords, TheServersAnswersAreRead) {
    const ServerWord other{};
    const std::pair<std::string, ServerWord> table[] = {
        {bytes({101, 0x00, 0x01, 0xC2, 0x00}), confirmedWord(NetworkSetting::BaudRate, 115200)},
        {bytes({101, 0x00, 0x00, 0x01, 0xFF}), confirmedWord(NetworkSetting::BaudRate, 511)},
        {bytes({101, 0x00, 0x0E, 0x10}), other},  // three bytes: not a baud this client can read
        {bytes({101, 7}), other},                 // a one-byte index of another dialect
        {bytes({102, 7}), confirmedWord(NetworkSetting::DataBits, 7)},
        {bytes({103, 3}), confirmedWord(NetworkSetting::Parity, kParityEven)},
        {bytes({103, 5}), confirmedWord(NetworkSetting::Parity, kParitySpace)},
        {bytes({103, 9}), confirmedWord(NetworkSetting::Parity, kUnknownAnswer)},
        {bytes({104, 3}), confirmedWord(NetworkSetting::StopBits, kStopOneAndHalf)},
        {bytes({104, 0}), confirmedWord(NetworkSetting::StopBits, kUnknownAnswer)},
        {bytes({105, 8}), confirmedWord(NetworkSetting::Dtr, 1)},
        {bytes({105, 9}), confirmedWord(NetworkSetting::Dtr, 0)},
        {bytes({105, 11}), confirmedWord(NetworkSetting::Rts, 1)},
        {bytes({105, 12}), confirmedWord(NetworkSetting::Rts, 0)},
        {bytes({105, 5}), confirmedWord(NetworkSetting::Break, 1)},
        {bytes({105, 6}), confirmedWord(NetworkSetting::Break, 0)},
        {bytes({105, 1}), other},  // outbound flow control: not asked by this client
        {bytes({107, 0xB0}), modemWord(0xB0)},
        {bytes({111, 0xFF}), other},  // the mask confirmed
        {bytes({106, 0x60}), other},  // line state
        {bytes({1, 0, 0, 0x25, 0x80}), other},  // a client's command, not an answer
        {bytes({103}), other},                  // no value
        {"", other},
    };
    for (const auto& [payload, word] : table) {
        EXPECT_EQ(readServerWord(payload), word) << ::testing::PrintToString(payload);
    }
}

}  // namespace
}  // namespace rfc2217

namespace {

using Clock = ComPortAnswers::Clock;
using std::chrono::milliseconds;
using O = ComPortAnswers::Overdue;

TEST(ComPortAnswers, AnAnswerNotInWithinTheLimitIsOverdueOnce) {
    const Clock::time_point t0{};
    ComPortAnswers a(milliseconds(2000));
    EXPECT_FALSE(a.nextDue().has_value());
    a.asked(NetworkSetting::StopBits, kStopOneAndHalf, t0);
    a.asked(NetworkSetting::BaudRate, 9600, t0 + milliseconds(10));
    EXPECT_EQ(a.nextDue(), t0 + milliseconds(2000));
    EXPECT_TRUE(a.takeOverdue(t0 + milliseconds(1999)).empty());
    a.answered(NetworkSetting::BaudRate);
    EXPECT_EQ(a.takeOverdue(t0 + milliseconds(2000)), (std::vector<O>{{NetworkSetting::StopBits, kStopOneAndHalf}}));
    EXPECT_TRUE(a.takeOverdue(t0 + milliseconds(9000)).empty()) << "reported once";
    EXPECT_FALSE(a.nextDue().has_value());
    // A late answer is no longer awaited and changes nothing.
    a.answered(NetworkSetting::StopBits);
    EXPECT_FALSE(a.awaiting(NetworkSetting::StopBits));
}

TEST(ComPortAnswers, EachAskAwaitsAnAnswerOfItsOwnAndTheNewestAskSetsTheTime) {
    struct Step {
        int atMs;
        enum { Ask, Answer, Look } what;
        std::uint32_t value;
        std::vector<O> overdue;
    };
    const std::vector<Step> steps = {
        {0, Step::Ask, 9600, {}},
        {1500, Step::Ask, 19200, {}},  // typed on: the limit runs from here
        {1600, Step::Answer, 0, {}},   // the answer to 9600
        {2500, Step::Look, 0, {}},     // 19200 still within its time
        {3499, Step::Look, 0, {}},
        {3500, Step::Look, 0, {{NetworkSetting::BaudRate, 19200}}},
        {4000, Step::Ask, 38400, {}},
        {4100, Step::Answer, 0, {}},
        {9000, Step::Look, 0, {}},  // answered: nothing overdue
        {9000, Step::Answer, 0, {}},  // an answer nobody awaits
        {9100, Step::Ask, 57600, {}},
        {11100, Step::Look, 0, {{NetworkSetting::BaudRate, 57600}}},
    };
    const Clock::time_point t0{};
    ComPortAnswers a(milliseconds(2000));
    for (const Step& s : steps) {
        SCOPED_TRACE(s.atMs);
        const Clock::time_point now = t0 + milliseconds(s.atMs);
        if (s.what == Step::Ask) a.asked(NetworkSetting::BaudRate, s.value, now);
        if (s.what == Step::Answer) a.answered(NetworkSetting::BaudRate);
        EXPECT_EQ(a.takeOverdue(now), s.overdue);
    }
}

}  // namespace
}  // namespace quillon
