/*
 * Checks how parsed lines become plot series and how these are written as CSV. Most tests pass
 * lines through the fixture, which parses them and adds them to one PlotSamples, and then read the
 * result back mainly as CSV, where rows, columns and times show together. The last test starts
 * from raw bytes in PlotIntake, so the cutting of reads into lines is covered too.
 */
#include "PlotIntake.h"
#include "PlotSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

class PlotSamplesTest : public ::testing::Test {
protected:
    // Adds `line` as read `ms` milliseconds after the clock's start.
    void add(std::string_view line, int ms, TextEncoding encoding = TextEncoding::Utf8) {
        std::vector<LineNumber> numbers;
        parseLineNumbers(line, numbers);
        store.addLine(Clock::time_point(milliseconds(ms)), numbers, encoding, refused);
    }

    PlotSamples store;
    // Collects over all calls of add in a test, so a name reported twice would show up twice.
    std::vector<std::string> refused;
};

// Time counts from the first line that has a number: "start" at 1000 ms makes no row, so 1500 ms
// is 0.000 and 2001 ms is 0.501. The column named 1 holds the unnamed numbers in first place.
TEST_F(PlotSamplesTest, CsvHasARowPerLineWithEmptyCellsWhereASeriesHadNone) {
    add("start", 1000);
    add("a=1,b=2", 1500);
    add("b=3", 1750);
    add("no numbers here", 1800);
    add("7 a=4.5", 2001);
    add("a=-1e-3,b=0x10,9", 3234);
    EXPECT_EQ(store.csv(),
              "time_s,a,b,1\n"
              "0.000,1,2,\n"
              "0.250,,3,\n"
              "0.501,4.5,,7\n"
              "1.734,-0.001,16,9\n");
}

TEST_F(PlotSamplesTest, ANameGivenTwiceInALineKeepsItsLastValue) {
    add("a=1 a=2", 0);
    ASSERT_EQ(store.series().size(), 1u);
    ASSERT_EQ(store.series()[0].samples.size(), 1u);
    EXPECT_EQ(store.series()[0].samples[0].value, 2);
}

TEST_F(PlotSamplesTest, TheSeventeenthNameIsSaidOnceAndSkipped) {
    std::string line;
    for (int i = 0; i < 16; ++i) line += "s" + std::to_string(i) + "=1 ";
    add(line, 0);
    EXPECT_TRUE(refused.empty());
    add("s3=2 extra=5 more=6", 10);
    add("extra=7 s4=3", 20);
    EXPECT_EQ(refused, (std::vector<std::string>{"extra", "more"}));
    EXPECT_EQ(store.series().size(), 16u);
    EXPECT_EQ(store.series()[3].samples.size(), 2u);
    EXPECT_EQ(store.series()[4].samples.back().value, 3);
    // A line of refused names only is no row.
    add("more=1", 30);
    const std::string csv = store.csv();
    // Four line ends: the header and the rows at 0, 10 and 20 ms.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 4);
}

TEST_F(PlotSamplesTest, NamesComeAsUtf8FromEitherEncoding) {
    add("\xCE\xC2\xB6\xC8=1", 0, TextEncoding::Gbk);  // 温度 in GBK
    add("湿度=2", 0, TextEncoding::Utf8);
    add("\xFF=3", 0, TextEncoding::Utf8);
    ASSERT_EQ(store.series().size(), 3u);
    EXPECT_EQ(store.series()[0].name, "温度");
    EXPECT_EQ(store.series()[1].name, "湿度");
    // A byte that is not valid UTF-8 becomes U+FFFD, the replacement character.
    EXPECT_EQ(store.series()[2].name, "\xEF\xBF\xBD");
}

TEST_F(PlotSamplesTest, AFullSeriesDropsItsOldestAndRowsFollow) {
    store = PlotSamples(3);
    add("a=1 b=10", 0);
    add("a=2", 1000);
    add("a=3", 2000);
    add("a=4", 3000);
    add("a=5", 4000);
    // Each series holds three samples here, so a=1 and a=2 went. The row at 1.000 had nothing but
    // a=2 and is gone with it.
    EXPECT_EQ(store.dropped(), 2u);
    // b still holds the first row: it stays, with a's sample of it gone.
    EXPECT_EQ(store.csv(), "time_s,a,b\n0.000,,10\n2.000,3,\n3.000,4,\n4.000,5,\n");
    add("b=11", 5000);
    add("b=12", 6000);
    // The fourth sample of b pushes out b=10, the last one in the first row, so that row goes too.
    // Times still count from it: a=3 stays at 2.000.
    add("b=13", 7000);
    EXPECT_EQ(store.dropped(), 3u);
    EXPECT_EQ(store.csv(), "time_s,a,b\n2.000,3,\n3.000,4,\n4.000,5,\n5.000,,11\n6.000,,12\n7.000,,13\n");
    EXPECT_EQ(store.rowTime(store.series()[0].samples.front().row), 2.0);
}

TEST_F(PlotSamplesTest, ClearStartsOver) {
    add("a=1", 500);
    const auto before = store.version();
    store.clear();
    EXPECT_NE(store.version(), before);
    EXPECT_TRUE(store.series().empty());
    add("b=2", 900);
    // The old column is gone, and time zero is now the first line after the clear, at 900 ms.
    EXPECT_EQ(store.csv(), "time_s,b\n0.000,2\n");
}

TEST_F(PlotSamplesTest, ANameThatCsvMustQuoteIsQuoted) {
    add("say\"hi\"=1", 0);
    EXPECT_EQ(store.csv(), "time_s,\"say\"\"hi\"\"\"\n0.000,1\n");
}

TEST(PlotIntake, ALineCutOffByAnotherOpeningIsDropped) {
    PlotIntake intake;
    std::vector<std::string> refused;
    const auto at = [](int ms) { return Clock::time_point(milliseconds(ms)); };
    intake.take("a=1\r\na=2", at(0), 1, TextEncoding::Utf8, refused);
    // The device went and came back: its first line is whole, and the
    // half line before the gap joins nothing.
    intake.take("5\r\na=3\r", at(100), 2, TextEncoding::Utf8, refused);
    // The CR had already ended a=3, so its row has the time 0.100; this LF only completes that
    // break.
    intake.take("\na=4\n", at(200), 2, TextEncoding::Utf8, refused);
    EXPECT_EQ(intake.samples().csv(), "time_s,a,1\n0.000,1,\n0.100,,5\n0.100,3,\n0.200,4,\n");
    intake.clear();
    intake.take("b=1\n", at(300), 2, TextEncoding::Utf8, refused);
    EXPECT_EQ(intake.samples().csv(), "time_s,b\n0.000,1\n");
}

}  // namespace
}  // namespace quillon
