// When the window shows what the workers read: the first change after a quiet
// spell at once, then at most once an interval while changes keep coming, the
// last one by the turn after it, and no timer once a turn finds nothing.
#include "DisplayPace.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Clock = DisplayPace::Clock;
constexpr auto kInterval = DisplayPace::kInterval;
constexpr auto kReadAhead = DisplayPace::kReadAhead;

// One event at a time after the start: a change (from a worker) or a turn
// (the window's posted show or its timer), with what the rule must answer.
struct Event {
    enum Kind { Change, Turn, Full } kind;
    std::chrono::milliseconds at;
    // Change: whether a show is posted now, and the read-by time after the start.
    // Full: whether a show is posted now.
    // Turn: whether it shows, and when the timer fires next (nullopt: it stops).
    bool shows;
    std::optional<std::chrono::milliseconds> next;
};

struct PaceCase {
    const char* name;
    std::vector<Event> events;
};

std::ostream& operator<<(std::ostream& os, const PaceCase& c) { return os << c.name; }

Event change(std::chrono::milliseconds at, bool posts, std::chrono::milliseconds readBy) {
    return {Event::Change, at, posts, readBy};
}
Event full(std::chrono::milliseconds at, bool posts) { return {Event::Full, at, posts, {}}; }
Event turn(std::chrono::milliseconds at, bool shows, std::optional<std::chrono::milliseconds> next) {
    return {Event::Turn, at, shows, next};
}

class DisplayPaceTable : public ::testing::TestWithParam<PaceCase> {};

TEST_P(DisplayPaceTable, ShowsByTheRule) {
    const Clock::time_point start = Clock::now();
    DisplayPace pace;
    for (std::size_t i = 0; i < GetParam().events.size(); ++i) {
        const Event& e = GetParam().events[i];
        SCOPED_TRACE("event " + std::to_string(i));
        if (e.kind == Event::Change) {
            const DisplayChange step = displayChanged(pace, start + e.at);
            EXPECT_EQ(step.showNow, e.shows);
            EXPECT_EQ(step.readBy, start + *e.next);
        } else if (e.kind == Event::Full) {
            EXPECT_EQ(displayFull(pace), e.shows);
        } else {
            const DisplayTurn step = displayTurn(pace, start + e.at);
            EXPECT_EQ(step.show, e.shows);
            EXPECT_EQ(step.again, e.next.has_value());
            if (e.next && step.again) {
                EXPECT_EQ(step.nextTurn, start + *e.next);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayPaceTable, ::testing::Values(
    // The reply to a command: shown at once; the turn an interval later
    // finds nothing more and stops the timer.
    PaceCase{"LoneChangeShowsAtOnceAndTheTimerStops",
             {change(0ms, true, kInterval - kReadAhead), turn(0ms, true, kInterval), turn(kInterval, false, {})}},
    // 115200 baud: a read every 10 ms. Only the first posts; the rest wait
    // for the timer's turn, which shows them together.
    PaceCase{"SteadyStreamShowsOnceAnInterval",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), change(10ms, false, 37ms), change(20ms, false, 37ms),
              change(30ms, false, 37ms), turn(40ms, true, 80ms), change(50ms, false, 77ms), turn(80ms, true, 120ms)}},
    // The stream ends at 50 ms: shown by the turn at 80 (within an
    // interval), and the turn after that stops the timer.
    PaceCase{"LastChangeShowsWithinAnIntervalThenTheTimerStops",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), change(30ms, false, 37ms), turn(40ms, true, 80ms),
              change(50ms, false, 77ms), turn(80ms, true, 120ms), turn(120ms, false, {})}},
    // The turn comes late under load: the next is an interval after the
    // show, never sooner.
    PaceCase{"LateTurnKeepsAFullIntervalToTheNext",
             {change(0ms, true, 37ms), turn(1ms, true, 41ms), change(20ms, false, 38ms), turn(55ms, true, 95ms)}},
    // A read just before the turn, too late for it: it is to look again for
    // the one after.
    PaceCase{"ReadTooCloseToTheTurnReadsForTheNext",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), change(38ms, false, 77ms)}},
    // A read made a moment before the reader was to read for the turn, its
    // wake-up early: it is the read for that turn, and the next is for the
    // one after, not a wake-up a moment later that finds nothing.
    PaceCase{"ReadWithinTheReadAheadReadsForTheNext",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), change(35ms, false, 77ms)}},
    // A flood: so much waits that it is shown at once, one posted show at a
    // time; the turn it makes puts the timer's next an interval on.
    PaceCase{"FullQueueIsShownAtOnceOncePerTurn",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), full(5ms, true), full(6ms, false), turn(7ms, true, 47ms),
              full(9ms, true)}},
    // With no turn coming, the change reported after the append posts one.
    PaceCase{"FullQueueWithNoTurnComingLeavesItToTheChange", {full(0ms, false), change(0ms, true, 37ms)}},
    // After a turn that found nothing, the line was quiet: the next change
    // is shown at once again.
    PaceCase{"ChangeAfterTheTimerStoppedShowsAtOnce",
             {change(0ms, true, 37ms), turn(0ms, true, 40ms), turn(40ms, false, {}), change(45ms, true, 82ms)}},
    // Changes that come while the posted show waits for the window go with it.
    PaceCase{"ChangesBeforeThePostedShowRunsGoWithIt",
             {change(0ms, true, 37ms), change(1ms, false, 37ms), turn(2ms, true, 42ms), turn(42ms, false, {})}}),
    [](const ::testing::TestParamInfo<PaceCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
