// The time stamp rule on its own, with the times of the reads given: where
// stamps go in text and hex display, which read's time each line gets, the
// quiet that starts a hex line, and local time as TZ says.
#include "RecvStamps.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Steady = std::chrono::steady_clock;
using Wall = std::chrono::system_clock;

// TZ for the length of a test; the one before afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        if (const char* was = std::getenv("TZ")) m_was = was;
        set(zone);
    }
    ~ZoneScope() { set(m_was ? m_was->c_str() : nullptr); }
    ZoneScope(const ZoneScope&) = delete;
    ZoneScope& operator=(const ZoneScope&) = delete;

private:
    static void set(const char* zone) {
        if (zone)
            setenv("TZ", zone, 1);
        else
            unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> m_was;
};

// 2024-05-06 07:08:09.123 UTC.
const Wall::time_point kNoon = Wall::time_point(std::chrono::seconds(1714979289)) + 123ms;

TEST(RecvStampText, IsLocalTimeAsTzSays) {
    {
        const ZoneScope zone("UTC");
        EXPECT_EQ(recvStampText(kNoon), "[07:08:09.123] ");
    }
    {
        const ZoneScope zone("Asia/Shanghai");
        EXPECT_EQ(recvStampText(kNoon), "[15:08:09.123] ");
        // Past midnight there, milliseconds with their zeros.
        EXPECT_EQ(recvStampText(kNoon + 17h + 7ms - 123ms), "[08:08:09.007] ");
    }
}

// One append: what is appended, as what, the read's time from the start
// (none for the send worker's line break), and what the area then gets,
// with "@N;" standing for the stamp of the time N ms from the start.
struct Append {
    std::string text;
    RecvAppend how;
    std::optional<int> readAtMs;
    std::string expected;
};

struct StampCase {
    const char* name;
    std::vector<Append> appends;
};

std::ostream& operator<<(std::ostream& os, const StampCase& c) { return os << c.name; }

std::string withStamps(const std::string& pattern, Wall::time_point start) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '@') {
            out.push_back(pattern[i]);
            continue;
        }
        const std::size_t end = pattern.find(';', i);
        out += recvStampText(start + std::chrono::milliseconds(std::stoi(pattern.substr(i + 1, end - i - 1))));
        i = end;
    }
    return out;
}

class StampRule : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampRule, PutsEachLinesFirstReadTimeBeforeIt) {
    const ZoneScope zone("UTC");
    const Steady::time_point steady{};
    const Wall::time_point wall = kNoon;
    RecvLineState state;
    int index = 0;
    for (const Append& a : GetParam().appends) {
        RecvReadTime read;
        if (a.readAtMs) read = {steady + std::chrono::milliseconds(*a.readAtMs), wall + std::chrono::milliseconds(*a.readAtMs)};
        std::string stamped;
        const std::string_view out = stampRecvText(state, a.text, a.how, a.readAtMs ? &read : nullptr, true, stamped);
        EXPECT_EQ(std::string(out), withStamps(a.expected, wall)) << "append " << index;
        ++index;
    }
}

constexpr RecvAppend kText = RecvAppend::Text;
constexpr RecvAppend kHex = RecvAppend::Hex;
constexpr RecvAppend kBreak = RecvAppend::LineBreak;

INSTANTIATE_TEST_SUITE_P(Table, StampRule, ::testing::Values(
    // A line that arrives in pieces keeps its first piece's time.
    StampCase{"LineInPieces", {{"A\r\nB", kText, 0, "@0;A\r\n@0;B"}, {"C\r\n", kText, 100, "C\r\n"},
                               {"D\r\n", kText, 400, "@400;D\r\n"}}},
    StampCase{"EveryLineOfARead", {{"a\rb\nc\r\n", kText, 5, "@5;a\r@5;b\n@5;c\r\n"}}},
    // The LF of a CR LF split between reads starts no line.
    StampCase{"CrLfSplit", {{"a\r", kText, 0, "@0;a\r"}, {"\nb", kText, 30, "\n@30;b"}}},
    StampCase{"EmptyLinesToo", {{"\r\n\r\n", kText, 0, "@0;\r\n@0;\r\n"}}},
    // The send worker's line break ends a line and starts none.
    StampCase{"SendLineBreakArms", {{"OK", kText, 0, "@0;OK"}, {"\r\n", kBreak, std::nullopt, "\r\n"},
                                    {"OK", kText, 20, "@20;OK"}}},
    StampCase{"SendLineBreakAtLineStart", {{"OK\r\n", kText, 0, "@0;OK\r\n"}, {"\r\n", kBreak, std::nullopt, "\r\n"},
                                           {"x", kText, 9, "@9;x"}}},
    // Hex display: a read after 50 ms of quiet starts a new line.
    StampCase{"HexGroups", {{"41 ", kHex, 0, "@0;41 "}, {"42 ", kHex, 10, "42 "}, {"43 ", kHex, 59, "43 "},
                            {"44 ", kHex, 359, "\r\n@359;44 "}, {"45 ", kHex, 409, "\r\n@409;45 "}}},
    StampCase{"HexAfterTextLine", {{"ok\r\n", kText, 0, "@0;ok\r\n"}, {"41 ", kHex, 1, "@1;41 "}}},
    // Hex display switched on or off: the next read starts a line of its
    // own however soon it follows, and the quiet rule goes on from there.
    StampCase{"HexAfterText", {{"ok", kText, 0, "@0;ok"}, {"41 ", kHex, 1, "\r\n@1;41 "}, {"42 ", kHex, 30, "42 "},
                               {"43 ", kHex, 90, "\r\n@90;43 "}}},
    StampCase{"TextAfterHex", {{"41 ", kHex, 0, "@0;41 "}, {"x\r\ny", kText, 5, "\r\n@5;x\r\n@5;y"}}},
    // A text read that begins with a line break: that break is a line the
    // device sent, stamped as an empty line is.
    StampCase{"TextAfterHexFromABreak", {{"41 ", kHex, 0, "@0;41 "}, {"\r\nx", kText, 5, "\r\n@5;\r\n@5;x"}}},
    StampCase{"BackAndForth", {{"a", kText, 0, "@0;a"}, {"62 ", kHex, 1, "\r\n@1;62 "}, {"c", kText, 2, "\r\n@2;c"},
                               {"d", kText, 3, "d"}}},
    // The send worker's line break is no read: it switches nothing.
    StampCase{"SendLineBreakBetweenHexReads", {{"41 ", kHex, 0, "@0;41 "}, {"\r\n", kBreak, std::nullopt, "\r\n"},
                                               {"42 ", kHex, 1, "@1;42 "}}}));

// Unticked, nothing is stamped, but the state follows: stamps ticked again
// in the middle of a line start with the next line.
TEST(StampRuleOff, FollowsTheLinesAndStampsNothing) {
    const ZoneScope zone("UTC");
    RecvLineState state;
    std::string stamped;
    const RecvReadTime read{Steady::time_point{}, kNoon};
    EXPECT_EQ(stampRecvText(state, "ab\r\ncd", kText, &read, false, stamped), "ab\r\ncd");
    EXPECT_FALSE(state.lineStart);
    EXPECT_EQ(stampRecvText(state, "ef\r\ngh", kText, &read, true, stamped), "ef\r\n[07:08:09.123] gh");
    EXPECT_EQ(stampRecvText(state, "\r", kText, &read, false, stamped), "\r");
    EXPECT_TRUE(state.lineStart);
    EXPECT_TRUE(state.afterCR);
    EXPECT_EQ(stampRecvText(state, "\nx", kText, &read, true, stamped), "\n[07:08:09.123] x");
}

// Unticked, a switch of display adds nothing to what the device sent, but
// is followed: stamps ticked in a hex row end it at the first text read.
TEST(StampRuleOff, ASwitchOfDisplayAddsNothing) {
    const ZoneScope zone("UTC");
    RecvLineState state;
    std::string stamped;
    const RecvReadTime read{Steady::time_point{}, kNoon};
    EXPECT_EQ(stampRecvText(state, "41 ", kHex, &read, false, stamped), "41 ");
    EXPECT_EQ(stampRecvText(state, "ok", kText, &read, false, stamped), "ok");
    EXPECT_EQ(stampRecvText(state, "42 ", kHex, &read, false, stamped), "42 ");
    EXPECT_EQ(stampRecvText(state, "x", kText, &read, true, stamped), "\r\n[07:08:09.123] x");
}

}  // namespace
}  // namespace quillon
