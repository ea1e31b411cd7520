// How the receive worker waits after a pass: a steady device is slept through
// until just before the window's next show, a fast one is read before its
// queue can fill, and a quiet line is waited on for input.
#include "RecvPace.h"

#include <gtest/gtest.h>

#include <ostream>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

struct PaceCase {
    const char* name;
    RecvPaceInput in;
    RecvPaceStep expected;
};

std::ostream& operator<<(std::ostream& os, const PaceCase& c) { return os << c.name; }

RecvPaceInput input(std::size_t read, microseconds sinceLastRead, microseconds untilShow,
                    microseconds showEvery = 40ms) {
    RecvPaceInput in;
    in.read = read;
    in.sinceLastRead = sinceLastRead;
    in.untilShow = untilShow;
    in.showEvery = showEvery;
    return in;
}

RecvPaceInput fullReadBefore(microseconds ago, RecvPaceInput in) {
    in.sinceFullRead = ago;
    return in;
}

class RecvPaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RecvPaceTable, DecidesTheWait) {
    const PaceCase& c = GetParam();
    const RecvPaceStep step = recvPace(c.in);
    EXPECT_EQ(step.wait, c.expected.wait);
    if (c.expected.wait == RecvWait::Sleep) {
        EXPECT_EQ(step.timeoutMs, c.expected.timeoutMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecvPaceTable, ::testing::Values(
    PaceCase{"QuietLineWaitsForInput", input(0, 5s, 0us), {RecvWait::Input, -1}},
    // A read made with a show coming waits for input all the same once the
    // line has nothing more: the next byte starts a stream of its own.
    PaceCase{"NothingNewWaitsForInput", input(0, 10ms, 30ms), {RecvWait::Input, -1}},
    // 115200 baud: 115 bytes every 10 ms; the queue would take 267 ms to
    // fill to the mark, so the worker sleeps until it is to read for the show.
    PaceCase{"SteadyDeviceSleepsUntilTheShow", input(115, 10ms, 37ms), {RecvWait::Sleep, 37}},
    // A part of a millisecond is not slept: the sleep ends by the show.
    PaceCase{"SleepRoundsDownToEndBeforeTheShow", input(115, 10ms, 36900us), {RecvWait::Sleep, 36}},
    // 500 kbaud: the queue holds 61 ms of it, more than an interval.
    PaceCase{"HalfMegabaudIsStillReadForEachShow", input(500, 10ms, 37ms), {RecvWait::Sleep, 37}},
    // 1 Mbaud: 1000 bytes every 10 ms reach the mark in 30.72 ms, within an
    // interval: read by the queue, with no extra read for the show, however
    // near or far it is.
    PaceCase{"MegabaudIsReadByItsQueue", input(1000, 10ms, 37ms), {RecvWait::Sleep, 30}},
    PaceCase{"MegabaudSkipsTheShowsOwnRead", input(1000, 10ms, 7ms), {RecvWait::Sleep, 30}},
    PaceCase{"MegabaudShowFarOffStillByItsQueue", input(3000, 30ms, 10min), {RecvWait::Sleep, 30}},
    // A window that shows each read at once: no show to skip, the queue
    // still bounds the sleep.
    PaceCase{"WithoutAnIntervalTheQueueStillBoundsTheSleep", input(1000, 10ms, 37ms, 0us), {RecvWait::Sleep, 30}},
    // The first bytes after a quiet spell give no rate (the span is the
    // silence): the next are waited for, even at a few megabaud.
    PaceCase{"FirstReadAfterAQuietLineWaitsForInput", input(64, 5s, 37ms), {RecvWait::Input, -1}},
    PaceCase{"ALineEveryFifthOfASecondWaitsForInput", input(30, 200ms, 20ms), {RecvWait::Input, -1}},
    PaceCase{"SpanJustWithinTheRateSpanSleeps", input(115, 100ms, 20ms), {RecvWait::Sleep, 20}},
    // A piece of a flood the driver handed on a moment after the last read:
    // one byte in 20 us is no slow device.
    PaceCase{"ByteAMomentAfterTheLastReadWaitsForInput", input(1, 20us, 30ms), {RecvWait::Input, -1}},
    PaceCase{"ShortestRateSpanSleeps", input(1, 1ms, 30ms), {RecvWait::Sleep, 30}},
    // A flood that paused (its sender was not scheduled for 3 ms) looks like
    // a slow device; soon after a full read it is not taken for one.
    PaceCase{"PauseOfAFloodWaitsForInput", fullReadBefore(3500us, input(512, 3400us, 28ms)), {RecvWait::Input, -1}},
    PaceCase{"PauseLaterInAFloodWaitsForInput", fullReadBefore(99ms, input(512, 8ms, 28ms)), {RecvWait::Input, -1}},
    PaceCase{"FullAfterFullIsReadAgainAtOnce", fullReadBefore(2ms, input(4095, 2ms, 28ms)), {RecvWait::None, -1}},
    // A device that slowed down for good is slept on again.
    PaceCase{"LongAfterAFloodSleepsAgain", fullReadBefore(100ms, input(115, 10ms, 28ms)), {RecvWait::Sleep, 28}},
    // A full queue may have left more in the driver: the rate is unknown.
    PaceCase{"FullReadIsReadAgainAtOnce", input(4095, 3ms, 37ms), {RecvWait::None, -1}},
    PaceCase{"FullReadAMomentAfterTheLastIsReadAgainAtOnce", input(4095, 50us, 37ms), {RecvWait::None, -1}},
    PaceCase{"FullReadIsReadAgainAtOnceHoweverSlow", input(4095, 60ms, 37ms), {RecvWait::None, -1}},
    // Below full, everything that came is in the read, however near the
    // top: 4000 bytes over 40 ms is a rate like any other, slept on by it
    // (a read more than planned sleeps shorter than it came in).
    PaceCase{"NearlyFullReadSleepsShorter", input(4000, 40ms, 37ms), {RecvWait::Sleep, 30}},
    // Small reads that come fast: not worth a sleep; wait for input.
    PaceCase{"FastSmallReadsWaitForInput", input(500, 100us, 37ms), {RecvWait::Input, -1}},
    // No show coming (a window that shows every read at once).
    PaceCase{"NoShowComingWaitsForInput", input(115, 10ms, 0us, 0us), {RecvWait::Input, -1}},
    PaceCase{"ShowDueWithinAMillisecondWaitsForInput", input(115, 10ms, 900us), {RecvWait::Input, -1}}),
    [](const ::testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
