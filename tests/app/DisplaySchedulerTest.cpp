// The window's display schedule on a real event loop: a change after a quiet
// spell is shown as soon as the window thread looks, a stream is shown in
// steps an interval apart, its last change is shown without anything more
// happening, and once the line is quiet no timer is left running.
#include "DisplayScheduler.h"
#include "WaitFor.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace quillon::test {
namespace {

using Clock = DisplayPace::Clock;

// What the window would show: the value of a counter a worker raises.
struct Shown {
    std::atomic<int> value{0};
    std::vector<int> values;
    std::vector<Clock::time_point> at;
};

class DisplaySchedulerTest : public ::testing::Test {
protected:
    QObject window;
    WindowCalls calls{window};
    Shown shown;
    DisplayScheduler scheduler{calls, [this] {
                                   shown.values.push_back(shown.value.load());
                                   shown.at.push_back(Clock::now());
                               }};
};

TEST_F(DisplaySchedulerTest, AChangeAfterAQuietSpellIsShownAtOnce) {
    shown.value = 7;
    scheduler.changed();
    // The posted show is the only event waiting: handling it shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(shown.values, std::vector<int>{7});
}

TEST_F(DisplaySchedulerTest, AStreamIsShownAnIntervalApartAndItsEndWithoutAnotherChange) {
    // A worker raising the value every millisecond for a while, reporting
    // each change, while the window thread pumps.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 1; i <= 150; ++i) {
            shown.value = i;
            scheduler.changed();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        done = true;
    });
    ASSERT_TRUE(waitFor([&] { return done.load(); }));
    worker.join();
    // The last value is shown by a turn of the timer, with no further change.
    ASSERT_TRUE(waitFor([&] { return !shown.values.empty() && shown.values.back() == 150; }));
    // Then a turn finds nothing new and the timer stops: nothing runs at idle.
    ASSERT_TRUE(waitFor([&] { return !scheduler.turning(); }));
    const std::size_t shows = shown.values.size();
    QTest::qWait(3 * int(DisplayPace::kInterval.count()));
    EXPECT_EQ(shown.values.size(), shows);
    // Fewer shows than changes, each of which would have been one.
    EXPECT_GE(shows, 2u);
    EXPECT_LT(shows, 150u);
    // Never two shows within an interval (a lower bound: a loaded machine
    // only spreads them further). The timer is set in whole milliseconds
    // from the turn, which comes a moment before its show.
    for (std::size_t i = 1; i < shown.at.size(); ++i)
        EXPECT_GE(shown.at[i] - shown.at[i - 1], DisplayPace::kInterval - std::chrono::milliseconds(1)) << i;
}

TEST_F(DisplaySchedulerTest, AReaderIsToldToReadJustBeforeTheNextShow) {
    const Clock::time_point before = Clock::now();
    const Clock::time_point readBy = scheduler.changed();
    EXPECT_GE(readBy, before + DisplayPace::kInterval - DisplayPace::kReadAhead);
    EXPECT_LE(readBy, Clock::now() + DisplayPace::kInterval - DisplayPace::kReadAhead);
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.values.size(), 1u);
    EXPECT_TRUE(scheduler.turning());
}

TEST_F(DisplaySchedulerTest, NothingIsShownOnceTheWindowRefusesRequests) {
    calls.refuse();
    scheduler.changed();
    QTest::qWait(2 * int(DisplayPace::kInterval.count()));
    EXPECT_TRUE(shown.values.empty());
    EXPECT_FALSE(scheduler.turning());
}

}  // namespace
}  // namespace quillon::test
