#include "FieldRules.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

struct LoopCase {
    const char* typed;
    const char* text;
    int periodMs;
};

TEST(FieldRulesTest, LoopTimeNormalisesTextAndPeriod) {
    const LoopCase cases[] = {
        {"", "1", 100},       {"0", "1", 100},         {"0000", "1", 100},     {"1", "1", 100},
        {"7", "7", 700},      {"0050", "50", 5000},    {"999", "999", 99900},  {"1000", "1000", 100000},
        {"1001", "1000", 100000}, {"2000", "1000", 100000}, {"9999", "1000", 100000},
    };
    for (const LoopCase& c : cases) {
        const LoopTime t = normaliseLoopTime(QString::fromLatin1(c.typed));
        EXPECT_EQ(t.text, QString::fromLatin1(c.text)) << "typed \"" << c.typed << '"';
        EXPECT_EQ(t.periodMs, c.periodMs) << "typed \"" << c.typed << '"';
    }
}

TEST(FieldRulesTest, NormalisedLoopTimeIsAFixedPoint) {
    // The period handler writes only when the text changes; a normalised text
    // must normalise to itself or the handler would recurse without end.
    for (int units = 0; units <= 9999; ++units) {
        const LoopTime once = normaliseLoopTime(QString::number(units));
        EXPECT_EQ(normaliseLoopTime(once.text).text, once.text) << units;
    }
}

TEST(FieldRulesTest, FieldValueReadsDecimalDigits) {
    EXPECT_EQ(fieldValue(QString()), 0);
    EXPECT_EQ(fieldValue(QStringLiteral("001")), 1);
    EXPECT_EQ(fieldValue(QStringLiteral("256")), 256);
    EXPECT_EQ(fieldValue(QStringLiteral("999")), 999);
    EXPECT_EQ(fieldValue(QStringLiteral("99999999999999")), 1'000'000'000);
}

TEST(FieldRulesTest, AddressHexTextIsTwoUpperCaseDigits) {
    const std::pair<int, const char*> cases[] = {{0, "00"}, {1, "01"}, {10, "0A"}, {171, "AB"}, {255, "FF"}};
    for (const auto& [value, hex] : cases) EXPECT_EQ(addressHexText(value), QString::fromLatin1(hex)) << value;
}

}  // namespace
}  // namespace quillon
