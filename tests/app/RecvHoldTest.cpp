// What waits while the receive area is paused: shown after the pause, the
// area holds exactly what it would have held without it (the emptying of
// text display included), and past the bound the oldest waiting text goes,
// counted in bytes read, the newest kept whole.
#include "RecvHold.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillon {
namespace {

// A small limit makes text display empty the area often.
constexpr qsizetype kLimit = 40;

// The area as the window leaves it: a show of `batch` unpaused.
void showUnpaused(QString& area, const RecvBatch& batch) {
    const RecvBatch::Shown shown = batch.shownAfter(area.size(), kLimit);
    if (shown.emptyFirst) area.clear();
    area += shown.text;
}

// Unpausing: what waited, shown in one go.
RecvHold::Shown showHeld(QString& area, RecvHold& hold) {
    const RecvHold::Shown shown = hold.shown();
    if (shown.emptyFirst) area.clear();
    hold.take([&area](const QString& text) { area += text; });
    return shown;
}

RecvBatch randomBatch(std::mt19937& rng, int& line) {
    std::uniform_int_distribution<int> count(1, 4);
    std::uniform_int_distribution<int> kind(0, 5);
    RecvBatch batch;
    for (int n = count(rng); n > 0; --n) {
        switch (kind(rng)) {
        case 0: batch.add(QStringLiteral("41 42 "), RecvAppend::Hex, 2); break;
        case 1: batch.add(QStringLiteral("\r\n"), RecvAppend::LineBreak, 0); break;
        default: {
            const QString text = QStringLiteral("line %1\r\n").arg(line++);
            batch.add(text, RecvAppend::Text, std::size_t(text.size()));
            break;
        }
        }
    }
    return batch;
}

TEST(RecvHold, AfterThePauseTheAreaHoldsWhatItWouldHaveHeld) {
    std::mt19937 rng(28);
    std::uniform_int_distribution<int> pauseLength(0, 12);
    QString unpaused;
    QString paused;
    RecvHold hold;
    int line = 0;
    for (int round = 0; round < 400; ++round) {
        // Some shows during a pause, then the pause ends.
        for (int n = pauseLength(rng); n > 0; --n) {
            const RecvBatch batch = randomBatch(rng, line);
            showUnpaused(unpaused, batch);
            hold.add(batch, paused.size(), kLimit);
        }
        const RecvHold::Shown shown = showHeld(paused, hold);
        EXPECT_EQ(shown.skipped, 0u);
        ASSERT_EQ(paused.toStdString(), unpaused.toStdString()) << "round " << round;
        EXPECT_TRUE(hold.isEmpty());
        // And some shows unpaused.
        const RecvBatch batch = randomBatch(rng, line);
        showUnpaused(unpaused, batch);
        showUnpaused(paused, batch);
    }
}

// A numbered stream in hex display, which never empties the area: past the
// bound the oldest appends go, the bytes they showed are counted, and the
// rest follows on with no line lost or doubled at the seam.
TEST(RecvHold, PastItsBoundDropsTheOldestAndCountsTheirBytes) {
    RecvHold hold(100);
    std::vector<QString> appends;
    for (int i = 0; i < 40; ++i) appends.push_back(QStringLiteral("%1 ").arg(i, 2, 16, QLatin1Char('0')).toUpper());
    for (const QString& text : appends) {
        RecvBatch batch;
        batch.add(text, RecvAppend::Hex, 1);
        hold.add(batch, 5, kLimit);
    }
    EXPECT_LE(hold.textLength(), 100);
    QString area = QStringLiteral("FF FF");
    const RecvHold::Shown shown = showHeld(area, hold);
    EXPECT_FALSE(shown.emptyFirst);
    // 40 appends of 3 units, at most 100 kept: the first 7 go.
    EXPECT_EQ(shown.skipped, 7u);
    QString kept;
    for (std::size_t i = 7; i < appends.size(); ++i) kept += appends[i];
    EXPECT_EQ(area.toStdString(), ("FF FF" + kept).toStdString());
}

TEST(RecvHold, ClearedWithTheAreaNothingWaits) {
    RecvHold hold;
    RecvBatch batch;
    batch.add(QStringLiteral("read before the clear\r\n"), RecvAppend::Text, 23);
    hold.add(batch, 0, kLimit);
    EXPECT_FALSE(hold.isEmpty());
    hold.clear();
    EXPECT_TRUE(hold.isEmpty());
    QString area;
    showHeld(area, hold);
    EXPECT_TRUE(area.isEmpty());
}

}  // namespace
}  // namespace quillon
