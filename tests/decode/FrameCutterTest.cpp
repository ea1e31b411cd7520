// Framing from tables of reads: each read is bytes and the time it returned,
// and a time of nothing (an idle call) moves the clock on. The frames that
// come out, with the time of their first read and the cut mark, are the
// outcome. A property holds for every split: the same bytes in any pieces
// within one silence make the same frames.
#include "FrameCutter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const Clock::time_point kT0{};

struct Step {
    int ms;             // when the read returned (or, with no bytes, the idle time)
    std::string bytes;  // empty: an idle call at `ms`
};

struct Out {
    std::string bytes;
    int firstMs;
    bool cut;
    bool operator==(const Out&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Out& o) {
    os << '"';
    for (const char c : o.bytes) os << (c == '\n' ? "\\n" : c == '\r' ? "\\r" : std::string(1, c));
    return os << "\"@" << o.firstMs << (o.cut ? " cut" : "");
}

std::vector<Out> run(const FrameRules& rules, const std::vector<Step>& steps, bool flushAtEnd) {
    FrameCutter cutter(rules);
    std::vector<Frame> frames;
    for (const Step& step : steps) {
        const auto at = kT0 + std::chrono::milliseconds(step.ms);
        if (step.bytes.empty())
            cutter.idle(at, frames);
        else
            cutter.feed(step.bytes, at, {}, frames);
    }
    if (flushAtEnd) cutter.flush(frames);
    std::vector<Out> out;
    for (const Frame& f : frames)
        out.push_back({f.bytes, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(f.firstAt - kT0).count()),
                       f.cut});
    return out;
}

struct Case {
    const char* name;
    FrameRules rules;
    std::vector<Step> steps;
    bool flush;
    std::vector<Out> frames;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class Framing : public ::testing::TestWithParam<Case> {};

TEST_P(Framing, CutsWhereTheRulesSay) {
    EXPECT_EQ(run(GetParam().rules, GetParam().steps, GetParam().flush), GetParam().frames);
}

const FrameRules kSilence5{5ms, ""};
const FrameRules kCrLf{0ms, "\r\n"};
const FrameRules kBoth{5ms, "\r\n"};

INSTANTIATE_TEST_SUITE_P(Table, Framing, ::testing::Values(
    Case{"SilenceBetweenReadsCuts", kSilence5, {{0, "ab"}, {5, "cd"}}, true, {{"ab", 0, false}, {"cd", 5, false}}},
    Case{"ShorterGapJoins", kSilence5, {{0, "ab"}, {4, "cd"}}, true, {{"abcd", 0, false}}},
    Case{"SplitOverManyReadsKeepsFirstTime", kSilence5,
         {{10, "a"}, {12, "b"}, {14, "c"}, {18, "d"}, {22, "e"}, {40, "f"}}, true,
         {{"abcde", 10, false}, {"f", 40, false}}},
    Case{"IdleEndsTheFrameAfterOneSilence", kSilence5, {{0, "ab"}, {4, ""}, {5, ""}}, false, {{"ab", 0, false}}},
    Case{"IdleBeforeTheSilenceLeavesItPending", kSilence5, {{0, "ab"}, {4, ""}}, false, {}},
    Case{"SilenceCountsFromTheLastRead", kSilence5, {{0, "a"}, {3, "b"}, {6, ""}, {8, ""}}, false, {{"ab", 0, false}}},
    Case{"EndBytesCutInsideARead", kCrLf, {{0, "ok\r\nno\r\nrest"}}, true,
         {{"ok\r\n", 0, false}, {"no\r\n", 0, false}, {"rest", 0, false}}},
    Case{"EndBytesStraddleReads", kCrLf, {{0, "ok\r"}, {1, "\nx"}, {50, "y\r"}, {90, "\n"}}, true,
         {{"ok\r\n", 0, false}, {"xy\r\n", 1, false}}},
    Case{"EndBytesWithoutSilenceNeverCutOnTime", kCrLf, {{0, "ab"}, {1000, "cd"}, {5000, ""}}, true,
         {{"abcd", 0, false}}},
    Case{"LoneLastEndByteIsNotTheEnd", kCrLf, {{0, "a\nb\r\n"}}, true, {{"a\nb\r\n", 0, false}}},
    Case{"BothWhicheverComesFirst", kBoth, {{0, "a\r\nb"}, {3, "c"}, {20, "d\r"}, {21, "\n"}}, true,
         {{"a\r\n", 0, false}, {"bc", 0, false}, {"d\r\n", 20, false}}},
    Case{"SilenceSplitsEndBytesApart", kBoth, {{0, "a\r"}, {10, "\n"}}, true, {{"a\r", 0, false}, {"\n", 10, false}}},
    Case{"MaxFrameIsCutAndMarked", FrameRules{}, {{0, std::string(4096 + 10, 'x')}}, true,
         {{std::string(4096, 'x'), 0, true}, {std::string(10, 'x'), 0, false}}},
    Case{"MaxFrameOverManyReads", kSilence5, {{0, std::string(4000, 'x')}, {1, std::string(100, 'y')}}, true,
         {{std::string(4000, 'x') + std::string(96, 'y'), 0, true}, {std::string(4, 'y'), 1, false}}},
    Case{"EndBytesAtTheLimitAreAnEndNotACut", kCrLf, {{0, std::string(4094, 'x') + "\r\n"}}, true,
         {{std::string(4094, 'x') + "\r\n", 0, false}}}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(FrameDeadline, IsOneSilenceAfterTheLastRead) {
    FrameCutter cutter(kSilence5);
    std::vector<Frame> frames;
    EXPECT_FALSE(cutter.deadline());
    cutter.feed("a", kT0 + 1ms, {}, frames);
    cutter.feed("b", kT0 + 3ms, {}, frames);
    ASSERT_TRUE(cutter.deadline());
    EXPECT_EQ(*cutter.deadline(), kT0 + 8ms);
    cutter.idle(*cutter.deadline(), frames);
    EXPECT_FALSE(cutter.deadline());
    EXPECT_EQ(frames.size(), 1u);
}

TEST(FrameDeadline, NoneWithoutASilenceRule) {
    FrameCutter cutter(kCrLf);
    std::vector<Frame> frames;
    cutter.feed("a", kT0, {}, frames);
    EXPECT_TRUE(cutter.pending());
    EXPECT_FALSE(cutter.deadline());
}

TEST(DefaultSilence, IsThreeAndAHalfCharactersAndAtLeastTwoMilliseconds) {
    // 9600 8N1: 10 bits a byte, 3.5 × 10 / 9600 s = 3646 µs (rounded up).
    EXPECT_EQ(defaultSilence(9600, 10), 3646us);
    // 1200 8E1: 11 bits, 32084 µs.
    EXPECT_EQ(defaultSilence(1200, 11), 32084us);
    // 115200: 304 µs would be below what a read can tell; 2 ms.
    EXPECT_EQ(defaultSilence(115200, 10), 2000us);
    EXPECT_EQ(defaultSilence(0, 10), 2000us);
}

// The same stream in any pieces, each piece read within the silence of the
// one before, gives the same frames as one read: end bytes and the length
// limit never depend on where reads split.
TEST(FramingProperty, AnySplitWithinTheSilenceGivesTheSameFrames) {
    std::mt19937 random(33);
    for (int round = 0; round < 300; ++round) {
        std::string stream;
        const std::size_t length = random() % 9000;
        for (std::size_t i = 0; i < length; ++i) stream.push_back("\r\nab"[random() % 4]);
        for (const FrameRules& rules : {kBoth, kCrLf, FrameRules{3ms, "\n"}, FrameRules{}}) {
            const auto whole = run(rules, {{0, stream}}, true);
            std::vector<Step> steps;
            std::size_t at = 0;
            while (at < stream.size()) {
                const std::size_t piece = 1 + random() % 64;
                steps.push_back({0, stream.substr(at, piece)});
                at += piece;
            }
            auto split = run(rules, steps, true);
            ASSERT_EQ(split, whole) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace quillon
