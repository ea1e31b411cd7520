// How the receive worker waits after a pass: a steady device is slept through
// until just before the window's next show, a fast one is read before its
// queue can reach where Linux throttles the driver, even when the wake-up
// comes late, and a quiet line is waited on for input.
#include "RecvPace.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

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

// The worker spent `work` on the read before it asks how to wait.
RecvPaceInput workedFor(microseconds work, RecvPaceInput in) {
    in.sinceRead = work;
    return in;
}

// The stream's rate over about the last tenth of a second, in bytes a second.
RecvPaceInput streamAt(std::int64_t rate, RecvPaceInput in) {
    in.averageRate = rate;
    return in;
}

// A read of a stream that has come in at the read's own rate for a while:
// its average is that rate.
RecvPaceInput steady(std::size_t read, microseconds sinceLastRead, microseconds untilShow,
                     microseconds showEvery = 40ms) {
    return streamAt(static_cast<std::int64_t>(read) * 1'000'000 / sinceLastRead.count(),
                    input(read, sinceLastRead, untilShow, showEvery));
}

// The fastest the stream's average was over the last few tenths of a second.
RecvPaceInput heldAt(std::int64_t rate, RecvPaceInput in) {
    in.heldRate = rate;
    return in;
}

constexpr RecvPaceStep kFull{RecvWait::None, -1, true};

class RecvPaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(RecvPaceTable, DecidesTheWait) {
    const PaceCase& c = GetParam();
    const RecvPaceStep step = recvPace(c.in);
    EXPECT_EQ(step.wait, c.expected.wait);
    EXPECT_EQ(step.full, c.expected.full);
    if (c.expected.wait == RecvWait::Sleep) {
        EXPECT_EQ(step.timeoutMs, c.expected.timeoutMs);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RecvPaceTable, ::testing::Values(
    PaceCase{"QuietLineWaitsForInput", input(0, 5s, 0us), {RecvWait::Input, -1}},
    // A read made with a show coming waits for input all the same once the
    // line has nothing more: the next byte starts a stream of its own.
    PaceCase{"NothingNewWaitsForInput", input(0, 10ms, 30ms), {RecvWait::Input, -1}},
    // 115200 baud: 115 bytes every 10 ms; the queue would take 259 ms to
    // fill to the plan, so the worker sleeps until it is to read for the show.
    PaceCase{"SteadyDeviceSleepsUntilTheShow", steady(115, 10ms, 37ms), {RecvWait::Sleep, 37}},
    // A part of a millisecond is not slept: the sleep ends by the show.
    PaceCase{"SleepRoundsDownToEndBeforeTheShow", steady(115, 10ms, 36900us), {RecvWait::Sleep, 36}},
    // 500 kbaud: the queue holds 60 ms of it to the plan, more than an
    // interval and a late wake-up.
    PaceCase{"HalfMegabaudIsStillReadForEachShow", steady(500, 10ms, 37ms), {RecvWait::Sleep, 37}},
    // 1 Mbaud: 1000 bytes every 10 ms reach the plan (three quarters of the
    // throttle mark, 2976 bytes) in 29.76 ms, less 5 ms for a late wake-up,
    // within an interval: read by the queue, with no extra read for the
    // show, however near or far it is.
    PaceCase{"MegabaudIsReadByItsQueue", steady(1000, 10ms, 37ms), {RecvWait::Sleep, 24}},
    PaceCase{"MegabaudSkipsTheShowsOwnRead", steady(1000, 10ms, 7ms), {RecvWait::Sleep, 24}},
    PaceCase{"MegabaudShowFarOffStillByItsQueue", steady(3000, 30ms, 10min), {RecvWait::Sleep, 24}},
    // A window that shows each read at once: no show to skip, the queue
    // still bounds the sleep.
    PaceCase{"WithoutAnIntervalTheQueueStillBoundsTheSleep", steady(1000, 10ms, 37ms, 0us), {RecvWait::Sleep, 24}},
    // 4 Mbaud: the plan is 7.44 ms away; the sleep ends 5 ms before it, so a
    // wake-up 7.5 ms late still finds the queue short of the throttle mark.
    PaceCase{"FourMegabaudLeavesRoomForALateWakeUp", steady(2000, 5ms, 37ms), {RecvWait::Sleep, 2}},
    // 7.5 Mbaud: the plan is 4 ms away, less than the margin; no sleep is
    // worth that risk.
    PaceCase{"TooFastForTheMarginWaitsForInput", steady(1500, 2ms, 37ms), {RecvWait::Input, -1}},
    // The plan counts from the read: the time the worker spent on it (a
    // window thread far behind) has already filled the queue that much.
    PaceCase{"WorkOnTheReadShortensTheSleep", workedFor(20ms, steady(1000, 10ms, 37ms)), {RecvWait::Sleep, 4}},
    PaceCase{"WorkPastThePlanWaitsForInput", workedFor(24ms, steady(1000, 10ms, 37ms)), {RecvWait::Input, -1}},
    // A slow device's show comes long before its plan, work or none.
    PaceCase{"WorkDoesNotMoveTheShow", workedFor(5ms, steady(115, 10ms, 37ms)), {RecvWait::Sleep, 37}},
    // 2 Mbaud that paused for 3.5 ms: 1344 bytes in 11.5 ms is 117 kB/s, 20 ms
    // to the plan less the margin; the stream goes on at 200 kB/s, which
    // fills the queue to the throttle mark in 20 ms. Slept on by the rate
    // seen before the pause.
    PaceCase{"PausedStreamSleepsByTheStreamsRate", streamAt(200'000, input(1344, 11500us, 37ms)),
             {RecvWait::Sleep, 9}},
    PaceCase{"PauseOfEightMegabaudWaitsForInput", streamAt(800'000, input(1344, 11500us, 37ms)),
             {RecvWait::Input, -1}},
    // A stream's first moments, measured over less than the shortest
    // average and with no stream before it: 128 bytes in 1.8 ms (71 kB/s,
    // 37 ms to the plan) may be the start of 400 kB/s that the kernel
    // worker has handed on only in part, which fills the queue in 10 ms.
    // Waited for as input until the stream is measured, whatever its pace.
    PaceCase{"FirstMomentsOfAStreamWaitForInput", input(128, 1800us, 37ms), {RecvWait::Input, -1}},
    PaceCase{"FirstMomentsOfASlowStreamWaitForInput", input(2, 2ms, 37ms), {RecvWait::Input, -1}},
    // 400 kB/s whose writer stalled for 99 ms: the read after the stall
    // found 64 bytes, and the average, which counts the stall as a span of
    // the stream, fell to 109 kB/s (22 ms to the plan less the margin). The
    // stream goes on at 400 kB/s: slept on by its rate before the stall.
    PaceCase{"PauseOfTensOfMillisecondsSleepsByTheStreamBeforeIt",
             heldAt(400'000, streamAt(109'000, input(64, 99ms, 37ms))), {RecvWait::Sleep, 2}},
    // The same stream back after 150 ms of quiet, which starts the average
    // afresh: its second read, slow as a first moment's may be, is slept on
    // at the stream's rate before the quiet.
    PaceCase{"StreamBackAfterAQuietSpellSleepsByItsRateBefore", heldAt(400'000, input(128, 1800us, 37ms)),
             {RecvWait::Sleep, 2}},
    // A read faster than the stream so far (a device that sped up) goes by
    // its own rate.
    PaceCase{"FasterThanTheStreamSleepsByItsOwnRate", streamAt(100'000, input(2000, 5ms, 37ms)),
             {RecvWait::Sleep, 2}},
    // The first bytes after a quiet spell give no rate (the span is the
    // silence): the next are waited for, even at a few megabaud.
    PaceCase{"FirstReadAfterAQuietLineWaitsForInput", input(64, 5s, 37ms), {RecvWait::Input, -1}},
    PaceCase{"ALineEveryFifthOfASecondWaitsForInput", input(30, 200ms, 20ms), {RecvWait::Input, -1}},
    PaceCase{"SpanJustWithinTheRateSpanSleeps", steady(115, 100ms, 20ms), {RecvWait::Sleep, 20}},
    // A piece of a flood the driver handed on a moment after the last read:
    // one byte in 20 us is no slow device.
    PaceCase{"ByteAMomentAfterTheLastReadWaitsForInput", input(1, 20us, 30ms), {RecvWait::Input, -1}},
    PaceCase{"ByteAMomentAfterTheLastOfASlowStreamWaitsForInput", streamAt(10'000, input(1, 20us, 30ms)),
             {RecvWait::Input, -1}},
    // 400 kB/s in 64-byte pieces, each read as it comes: in line with the
    // stream, slept on by it; twice as fast as the stream, it may be a flood
    // starting.
    PaceCase{"PieceOfAStreamReadAsItComesSleepsByTheStream", streamAt(400'000, input(64, 160us, 37ms)),
             {RecvWait::Sleep, 2}},
    PaceCase{"PieceFasterThanTheStreamWaitsForInput", streamAt(400'000, input(64, 80us, 37ms)),
             {RecvWait::Input, -1}},
    PaceCase{"ShortestRateSpanSleeps", steady(1, 1ms, 30ms), {RecvWait::Sleep, 30}},
    // A flood that paused (its sender was not scheduled for 3 ms) looks like
    // a slow device; soon after a full read it is not taken for one.
    PaceCase{"PauseOfAFloodWaitsForInput", fullReadBefore(3500us, input(512, 3400us, 28ms)), {RecvWait::Input, -1}},
    PaceCase{"PauseLaterInAFloodWaitsForInput", fullReadBefore(99ms, input(512, 8ms, 28ms)), {RecvWait::Input, -1}},
    PaceCase{"FullAfterFullIsReadAgainAtOnce", fullReadBefore(2ms, input(4095, 2ms, 28ms)), kFull},
    // A device that slowed down for good is slept on again.
    PaceCase{"LongAfterAFloodSleepsAgain", fullReadBefore(100ms, steady(115, 10ms, 28ms)), {RecvWait::Sleep, 28}},
    // A full queue may have left more in the driver: the rate is unknown.
    PaceCase{"FullReadIsReadAgainAtOnce", input(4095, 3ms, 37ms), kFull},
    PaceCase{"FullReadAMomentAfterTheLastIsReadAgainAtOnce", input(4095, 50us, 37ms), kFull},
    PaceCase{"FullReadIsReadAgainAtOnceHoweverSlow", input(4095, 60ms, 37ms), kFull},
    // Full is where Linux throttles the driver, not the queue's end: from
    // 3968 bytes the adapter has been told to stop, and what it could not
    // keep is gone. However slowly such a read came in, it is no rate.
    PaceCase{"ReadAtTheThrottleMarkIsFull", input(3968, 40ms, 37ms), kFull},
    PaceCase{"NearlyFullReadIsFull", input(4000, 40ms, 37ms), kFull},
    PaceCase{"ReadJustBelowTheQueuesEndIsFull", input(4094, 60ms, 37ms), kFull},
    // A byte short of the mark is a rate, slept on only to the plan: more
    // than planned came in, so the sleep is shorter than the span.
    PaceCase{"ReadJustBelowTheMarkSleepsShorter", steady(3967, 40ms, 37ms), {RecvWait::Sleep, 25}},
    // Small reads that come fast: not worth a sleep; wait for input.
    PaceCase{"FastSmallReadsWaitForInput", input(500, 100us, 37ms), {RecvWait::Input, -1}},
    // No show coming (a window that shows every read at once).
    PaceCase{"NoShowComingWaitsForInput", steady(115, 10ms, 0us, 0us), {RecvWait::Input, -1}},
    PaceCase{"ShowDueWithinAMillisecondWaitsForInput", steady(115, 10ms, 900us), {RecvWait::Input, -1}}),
    [](const ::testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.name); });

// A stream's rate over about the last tenth of a second: every byte
// counts, a pause of a moment or a backlog handed on at once moves it
// little, a slower stream takes over, a quiet line starts it afresh.
struct RateRead {
    std::size_t bytes;
    microseconds span;
};
struct AverageCase {
    const char* name;
    std::vector<RateRead> reads;
    std::int64_t least, most;
};

std::ostream& operator<<(std::ostream& os, const AverageCase& c) { return os << c.name; }

std::vector<RateRead> times(int n, RateRead read, std::vector<RateRead> before = {}) {
    before.insert(before.end(), static_cast<std::size_t>(n), read);
    return before;
}

std::vector<RateRead> then(std::vector<RateRead> first, const std::vector<RateRead>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

class RecvRateAverageTable : public ::testing::TestWithParam<AverageCase> {};

TEST_P(RecvRateAverageTable, FollowsTheStream) {
    const AverageCase& c = GetParam();
    RecvRateAverage average;
    for (const RateRead& r : c.reads) average.add(r.bytes, r.span);
    EXPECT_GE(average.rate(), c.least);
    EXPECT_LE(average.rate(), c.most);
}

// 400 kB/s read every 5 ms for a tenth of a second.
const std::vector<RateRead> kFourMegabaud = times(20, {2000, 5ms});

INSTANTIATE_TEST_SUITE_P(Table, RecvRateAverageTable, ::testing::Values(
    AverageCase{"UnknownBeforeAnyRead", {}, 0, 0},
    AverageCase{"ReadAfterAQuietLineGivesNone", {{64, 5s}}, 0, 0},
    AverageCase{"UnknownOverLessThanFiveMilliseconds", {{64, 5s}, {2000, 4ms}}, 0, 0},
    AverageCase{"KnownOverFiveMilliseconds", {{64, 5s}, {2000, 5ms}}, 400'000, 400'000},
    AverageCase{"SteadyStream", times(50, {1000, 10ms}), 99'000, 101'000},
    AverageCase{"PiecesAMomentApartCountAsMuch", times(2000, {64, 160us}), 396'000, 404'000},
    // A read of a quarter of the rate moves it 6 %.
    AverageCase{"PauseOfAMomentMovesItLittle", then(kFourMegabaud, {{500, 5ms}}), 370'000, 385'000},
    AverageCase{"BacklogHandedOnAtOnceMovesItLittle", then(kFourMegabaud, {{4000, 1ms}}), 440'000, 470'000},
    AverageCase{"SlowerStreamTakesOver", then(kFourMegabaud, times(30, {1000, 10ms})), 100'000, 112'000},
    AverageCase{"QuietLineStartsAfresh", then(then(kFourMegabaud, {{64, 5s}}), times(10, {100, 1ms})), 99'000,
                101'000}),
    [](const ::testing::TestParamInfo<AverageCase>& row) { return std::string(row.param.name); });

// The fastest the average was over the last few tenths of a second: held
// through a pause or a quiet spell shorter than the hold, forgotten after a
// longer one, and following a stream that slowed down for good within it;
// pieces read a moment apart do not raise it above their stream.
struct HeldCase {
    const char* name;
    std::vector<RateRead> reads;
    std::int64_t least, most;
};

std::ostream& operator<<(std::ostream& os, const HeldCase& c) { return os << c.name; }

class RecvRateHeldTable : public ::testing::TestWithParam<HeldCase> {};

TEST_P(RecvRateHeldTable, HoldsTheFastestOfLate) {
    const HeldCase& c = GetParam();
    RecvRateAverage average;
    for (const RateRead& r : c.reads) average.add(r.bytes, r.span);
    EXPECT_GE(average.held(), c.least);
    EXPECT_LE(average.held(), c.most);
    EXPECT_GE(average.held(), average.rate()) << "held below the average itself";
}

INSTANTIATE_TEST_SUITE_P(Table, RecvRateHeldTable, ::testing::Values(
    HeldCase{"UnknownBeforeAnyRead", {}, 0, 0},
    HeldCase{"UnknownWhileTheAverageIs", {{64, 5s}, {2000, 4ms}}, 0, 0},
    HeldCase{"SteadyStream", kFourMegabaud, 399'000, 401'000},
    HeldCase{"PiecesAMomentApartHoldTheirStreamsRate", times(2000, {64, 160us}), 396'000, 404'000},
    // The average falls to about 109 kB/s.
    HeldCase{"ThroughAPauseOfTensOfMilliseconds", then(kFourMegabaud, {{64, 99ms}}), 399'000, 401'000},
    // The average starts afresh and is unknown.
    HeldCase{"ThroughAQuietSpellShorterThanTheHold", then(kFourMegabaud, {{64, 250ms}}), 399'000, 401'000},
    HeldCase{"ThroughAQuietSpellAndTheStreamsNewStart",
             then(then(kFourMegabaud, {{64, 250ms}}), times(3, {128, 1ms})), 399'000, 401'000},
    HeldCase{"ForgottenAfterAQuietSpellLongerThanTheHold", then(kFourMegabaud, {{64, 400ms}}), 0, 0},
    HeldCase{"SlowerStreamTakesOverWithinTwoHolds", then(kFourMegabaud, times(60, {1000, 10ms})), 100'000, 125'000}),
    [](const ::testing::TestParamInfo<HeldCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
