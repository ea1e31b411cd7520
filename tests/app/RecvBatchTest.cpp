// The workers' appends to the receive area, shown together: the area ends as
// if each had been appended on its own, text appends emptying an area over
// the limit first, hex text and the send worker's line break never.
#include "RecvBatch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace quillon {
namespace {

// A small limit keeps the cases readable; the window uses 20000.
constexpr qsizetype kLimit = 10;

struct BatchCase {
    const char* name;
    qsizetype areaLength;
    std::vector<std::pair<RecvAppend, QString>> appends;
    bool emptyFirst;
    QString shown;
};

std::ostream& operator<<(std::ostream& os, const BatchCase& c) { return os << c.name; }

class RecvBatchTable : public ::testing::TestWithParam<BatchCase> {};

TEST_P(RecvBatchTable, EndsAsAppendsOneByOne) {
    const BatchCase& c = GetParam();
    RecvBatch batch;
    for (const auto& [how, text] : c.appends) batch.add(text, how);
    const RecvBatch::Shown shown = batch.shownAfter(c.areaLength, kLimit);
    EXPECT_EQ(shown.emptyFirst, c.emptyFirst);
    EXPECT_EQ(shown.text.toStdString(), c.shown.toStdString());
}

const auto kText = RecvAppend::Text;
const auto kHex = RecvAppend::Hex;
const auto kBreak = RecvAppend::LineBreak;

INSTANTIATE_TEST_SUITE_P(Table, RecvBatchTable, ::testing::Values(
    BatchCase{"Nothing", 50, {}, false, ""},
    BatchCase{"UnderTheLimitAppends", 5, {{kText, "abc"}, {kText, "def"}}, false, "abcdef"},
    BatchCase{"AtTheLimitAppends", 10, {{kText, "ab"}}, false, "ab"},
    BatchCase{"OverTheLimitEmptiesFirst", 11, {{kText, "ab"}}, true, "ab"},
    // The first append takes the area over the limit; the second empties it.
    BatchCase{"EmptiedBeforeALaterAppend", 8, {{kText, "abc"}, {kText, "de"}, {kText, "f"}}, true, "def"},
    BatchCase{"OnlyTheLastEmptyingCounts", 11, {{kText, "0123456789ab"}, {kText, "c"}}, true, "c"},
    BatchCase{"HexNeverEmpties", 50, {{kHex, "4F 4B "}, {kHex, "0D "}}, false, "4F 4B 0D "},
    BatchCase{"LineBreakNeverEmpties", 50, {{kBreak, "\r\n"}}, false, "\r\n"},
    BatchCase{"LineBreakTakesItOverForTheNextText", 9, {{kBreak, "\r\n"}, {kText, "OK"}}, true, "OK"},
    BatchCase{"TextAfterHexInOneBatch", 40, {{kHex, "41 "}, {kText, "A"}}, true, "A"}));

}  // namespace
}  // namespace quillon
