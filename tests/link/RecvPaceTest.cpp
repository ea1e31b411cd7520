// When the receive worker shows what it has read and how it waits: one show a
// frame at most, the first read after a quiet spell at once, a steady device
// slept through, a fast one read before its queue can fill.
#include "RecvPace.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr microseconds kFrame = 16ms;

struct PaceCase {
    const char* name;
    RecvPaceInput in;
    RecvPaceStep expected;
};

std::ostream& operator<<(std::ostream& os, const PaceCase& c) { return os << c.name; }

RecvPaceInput input(bool held, microseconds sinceShown, std::size_t read, microseconds sinceLastRead,
                    microseconds frame = kFrame, std::size_t lastRead = 100) {
    RecvPaceInput in;
    in.frame = frame;
    in.held = held;
    in.sinceShown = sinceShown;
    in.read = read;
    in.sinceLastRead = sinceLastRead;
    in.lastRead = lastRead;
    return in;
}

class RecvPaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RecvPaceTable, DecidesTheShowAndTheWait) {
    const PaceCase& c = GetParam();
    const RecvPaceStep step = recvPace(c.in);
    EXPECT_EQ(step.showNow, c.expected.showNow);
    EXPECT_EQ(step.wait, c.expected.wait);
    EXPECT_EQ(step.timeoutMs, c.expected.timeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Table, RecvPaceTable, ::testing::Values(
    PaceCase{"QuietLineWaitsForInputWithoutLimit", input(false, 5s, 0, 5s), {false, RecvWait::Input, -1}},
    // A lone byte after a quiet spell is shown at once; the next look comes a frame later.
    PaceCase{"FirstReadAfterAQuietSpellShowsAtOnce", input(true, 5s, 1, 5s), {true, RecvWait::Sleep, 16}},
    // 115200 baud: 115 bytes every 10 ms. A read 6 ms after a show waits for the frame to end.
    PaceCase{"SteadyDeviceSleepsToTheEndOfTheFrame", input(true, 6ms, 115, 10ms), {false, RecvWait::Sleep, 10}},
    PaceCase{"FrameOverShowsAndSleepsAFrame", input(true, 16ms, 184, 16ms), {true, RecvWait::Sleep, 16}},
    // 1900 bytes in 10 ms fill half the queue in under 11 ms: sooner than the next show.
    PaceCase{"QueueWouldFillBeforeTheNextShow", input(true, 20ms, 1900, 10ms), {true, RecvWait::Sleep, 11}},
    PaceCase{"FullReadIsReadAgainAtOnce", input(true, 3ms, 4095, 3ms), {false, RecvWait::None, -1}},
    PaceCase{"FloodStillShowsOnceAFrame", input(true, 17ms, 4095, 100us), {true, RecvWait::None, -1}},
    // Small reads that come fast: wait for input, and for the show at the latest.
    PaceCase{"FastSmallReadsWaitForInputUntilTheShow", input(true, 5ms, 500, 100us), {false, RecvWait::Input, 11}},
    PaceCase{"FastSmallReadsJustShownWaitForInput", input(true, 16ms, 500, 100us), {true, RecvWait::Input, -1}},
    PaceCase{"NothingNewWhileHoldingSleepsUntilTheShow", input(true, 10ms, 0, 10ms), {false, RecvWait::Sleep, 6}},
    // A flood whose writer has not yet refilled the queue the last read emptied.
    PaceCase{"FloodMomentarilyEmptyWaitsForInputUntilTheShow", input(true, 10ms, 0, 200us, kFrame, 4095),
             {false, RecvWait::Input, 6}},
    PaceCase{"NothingNewWithTheShowDueShowsAndWaitsForInput", input(true, 20ms, 0, 20ms),
             {true, RecvWait::Input, -1}},
    PaceCase{"NoFrameShowsEveryReadAtOnce", input(true, 0ms, 10, 1ms, 0ms), {true, RecvWait::Input, -1}}));

// The counter field while a stream lasts: at most once every 100 ms, but
// always with the first read after a quiet line and once the stream pauses.
constexpr microseconds kCountEvery = 100ms;

RecvPaceInput counted(RecvPaceInput in, bool afterQuiet, bool countBehind, microseconds sinceCountShown) {
    in.afterQuiet = afterQuiet;
    in.countBehind = countBehind;
    in.sinceCountShown = sinceCountShown;
    in.countEvery = kCountEvery;
    return in;
}

class RecvPaceCounterTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RecvPaceCounterTable, ShowsTheCounterWhenItMatters) {
    const PaceCase& c = GetParam();
    const RecvPaceStep step = recvPace(c.in);
    EXPECT_EQ(step.showNow, c.expected.showNow);
    EXPECT_EQ(step.withCount, c.expected.withCount);
    EXPECT_EQ(step.wait, c.expected.wait);
    EXPECT_EQ(step.timeoutMs, c.expected.timeoutMs);
}

INSTANTIATE_TEST_SUITE_P(Table, RecvPaceCounterTable, ::testing::Values(
    PaceCase{"FirstReadOfAStreamShowsTheCounter", counted(input(true, 40ms, 115, 40ms), true, true, 40ms),
             {true, RecvWait::Sleep, 16, true}},
    PaceCase{"StreamShowsTheTextAndLeavesTheCounterBehind", counted(input(true, 16ms, 184, 16ms), false, true, 48ms),
             {true, RecvWait::Sleep, 16, false}},
    PaceCase{"StreamShowsTheCounterEvery100ms", counted(input(true, 16ms, 184, 16ms), false, true, 100ms),
             {true, RecvWait::Sleep, 16, true}},
    // The last read of a stream is shown a frame later by a pass that reads nothing.
    PaceCase{"StreamEndShowsTextAndCounter", counted(input(true, 16ms, 0, 16ms), false, true, 48ms),
             {true, RecvWait::Input, -1, true}},
    PaceCase{"PauseAfterAShowWithoutTheCounterShowsIt", counted(input(false, 16ms, 0, 16ms), false, true, 32ms),
             {true, RecvWait::Input, -1, true}},
    // Fast small reads just shown without the counter: the worker looks again
    // within a frame even if nothing more comes.
    PaceCase{"CounterBehindBoundsTheWaitForInput", counted(input(true, 16ms, 500, 100us), false, true, 32ms),
             {true, RecvWait::Input, 16, false}},
    PaceCase{"QuietLineWithTheCounterShownWaitsWithoutLimit", counted(input(false, 5s, 0, 5s), true, false, 5s),
             {false, RecvWait::Input, -1, false}},
    PaceCase{"TextHeldWithinTheFrameWaitsForIt", counted(input(true, 6ms, 0, 6ms), false, true, 6ms),
             {false, RecvWait::Sleep, 10, false}}));

}  // namespace
}  // namespace quillon
