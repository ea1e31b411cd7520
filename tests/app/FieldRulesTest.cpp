#include "FieldRules.h"

#include "ByteFieldCases.h"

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

class ByteFieldRule : public ::testing::TestWithParam<test::ByteFieldCase> {};

TEST_P(ByteFieldRule, HoldsTheValueAt255AndShowsItInHex) {
    const test::ByteFieldCase& c = GetParam();
    const ByteField field = normaliseByteField(QString::fromLatin1(c.typed));
    EXPECT_EQ(field.decText, QString::fromLatin1(c.decimal));
    EXPECT_EQ(field.hexText, QString::fromLatin1(c.hex));
    EXPECT_EQ(field.value, c.value);
}

INSTANTIATE_TEST_SUITE_P(Table, ByteFieldRule, ::testing::ValuesIn(test::kByteFieldCases));

TEST(FieldRulesTest, EveryByteIsWrittenAsTwoUpperCaseDigits) {
    for (int value = 0; value <= kMaxByteField; ++value) {
        const QString hex = normaliseByteField(QString::number(value)).hexText;
        EXPECT_EQ(hex, QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper()) << value;
    }
}

}  // namespace
}  // namespace quillon
