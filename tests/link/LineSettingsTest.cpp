#include "LineSettings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace quillon {
namespace {

struct BaudTextCase {
    std::string_view text;
    std::uint32_t baud;
};

void PrintTo(const BaudTextCase& c, std::ostream* os) {
    *os << '"' << c.text << '"';
}

class BaudFromText : public ::testing::TestWithParam<BaudTextCase> {};

TEST_P(BaudFromText, TakesTheNumberTheTextBeginsWith) {
    EXPECT_EQ(baudFromText(GetParam().text), GetParam().baud) << "text \"" << GetParam().text << "\"";
}

INSTANTIATE_TEST_SUITE_P(Texts, BaudFromText,
                         ::testing::Values(BaudTextCase{"", 0}, BaudTextCase{"9600", 9600},
                                           BaudTextCase{"9", 9}, BaudTextCase{"115200", 115200},
                                           BaudTextCase{"0", 0}, BaudTextCase{"0012", 12},
                                           BaudTextCase{"96x00", 96}, BaudTextCase{"abc", 0},
                                           BaudTextCase{" 9600", 0}, BaudTextCase{"-300", 0},
                                           BaudTextCase{"4294967295", 4294967295u},
                                           // Past 32 bits the value stays at the largest
                                           // instead of wrapping round to a small rate.
                                           BaudTextCase{"4294967296", 4294967295u},
                                           BaudTextCase{"99999999999999999999999", 4294967295u}));

TEST(LineSettingsIndexes, ParityTakesIndexesZeroToFourAndKeepsTheValueOtherwise) {
    for (int index = 0; index <= 4; ++index) EXPECT_EQ(parityFromIndex(index, kParitySpace), index);
    EXPECT_EQ(parityFromIndex(-1, kParityOdd), kParityOdd);
    EXPECT_EQ(parityFromIndex(5, kParityEven), kParityEven);
}

TEST(LineSettingsIndexes, ByteSizeIsIndexPlusFour) {
    EXPECT_EQ(byteSizeFromIndex(0), 4);
    EXPECT_EQ(byteSizeFromIndex(4), 8);
}

TEST(LineSettingsIndexes, StopBitsTakeIndexesZeroToTwoAndKeepTheValueOtherwise) {
    for (int index = 0; index <= 2; ++index) EXPECT_EQ(stopBitsFromIndex(index, kStopTwo), index);
    EXPECT_EQ(stopBitsFromIndex(-1, kStopOneAndHalf), kStopOneAndHalf);
    EXPECT_EQ(stopBitsFromIndex(3, kStopOne), kStopOne);
}

TEST(LineSettingsIndexes, DefaultsAreThoseOfAFreshStart) {
    const LineSettings s;
    EXPECT_EQ(s, (LineSettings{115200, 8, kParityNone, kStopOne}));
}

}  // namespace
}  // namespace quillon
