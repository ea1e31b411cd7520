// Finding text in the receive view's buffer: what matches (a table of texts
// and queries), next and previous around the ends, the number of a match, and
// the counts kept up in parts while text comes and the oldest text goes,
// against a plain scan of the whole text.
#include "RecvBuffer.h"
#include "RecvFind.h"

#include <gtest/gtest.h>

#include <QString>

#include <limits>
#include <ostream>
#include <random>
#include <vector>

namespace quillon {
namespace {

struct FindCase {
    const char* name;
    QString text;
    QString query;
    bool hexDisplay;
    std::vector<qint64> starts;
};

std::ostream& operator<<(std::ostream& os, const FindCase& c) { return os << c.name; }

std::vector<qint64> allMatches(const RecvFind& find, const RecvBuffer& buffer)
{
    std::vector<qint64> starts;
    find.forEachMatch(buffer.begin(), buffer.end(), [&starts](qint64 s) { starts.push_back(s); });
    return starts;
}

class FindRule : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindRule, FindsEveryMatchAndOnlyThose)
{
    RecvBuffer buffer;
    buffer.append(GetParam().text);
    RecvFind find(buffer);
    find.setQuery(GetParam().query, GetParam().hexDisplay);
    EXPECT_TRUE(find.countSome(1 << 20));
    EXPECT_EQ(allMatches(find, buffer), GetParam().starts);
    EXPECT_EQ(find.total(), qint64(GetParam().starts.size()));
    for (std::size_t i = 0; i < GetParam().starts.size(); ++i)
        EXPECT_EQ(find.numberOf(GetParam().starts[i]), qint64(i + 1)) << "match " << i;
    if (GetParam().starts.empty()) {
        EXPECT_FALSE(find.next(0).has_value());
        EXPECT_FALSE(find.previous(buffer.end()).has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FindRule, ::testing::Values(
    FindCase{"Chinese", QStringLiteral("温度 25\r\n温度 26\r\n湿度"), QStringLiteral("温度"), false, {0, 7}},
    FindCase{"AsciiLettersWithoutCase", QStringLiteral("OK ok Ok oK"), QStringLiteral("ok"), false, {0, 3, 6, 9}},
    FindCase{"OtherLettersAsTheyAre", QStringLiteral("Éé é"), QStringLiteral("é"), false, {1, 3}},
    FindCase{"Overlapping", QStringLiteral("aaaa"), QStringLiteral("aa"), false, {0, 1, 2}},
    FindCase{"AcrossALineBreak", QStringLiteral("ab\r\ncd"), QStringLiteral("b\r\nc"), false, {1}},
    FindCase{"NoMatch", QStringLiteral("hello"), QStringLiteral("world"), false, {}},
    FindCase{"LongerThanTheText", QStringLiteral("ab"), QStringLiteral("abc"), false, {}},
    // Hex display: digits read in pairs as bytes, whole bytes only.
    FindCase{"HexBytes", QStringLiteral("AA 55 AA 55 "), QStringLiteral("aa55"), true, {0, 6}},
    FindCase{"HexBytesWithBlanks", QStringLiteral("AA 55 AA 55 "), QStringLiteral("AA 55"), true, {0, 6}},
    FindCase{"HexNeverAcrossTwoBytes", QStringLiteral("0A 55 "), QStringLiteral("A 5"), true, {}},
    FindCase{"HexNotInsideAByte", QStringLiteral("1A A5 5A "), QStringLiteral("A"), true, {3}},
    FindCase{"HexHalfByteStartsOne", QStringLiteral("A5 5A "), QStringLiteral("5"), true, {3}},
    FindCase{"HexAcrossALine", QStringLiteral("01 AA\r\n55 02 "), QStringLiteral("AA 55"), true, {}},
    FindCase{"HexStampDigitsAreNoByte", QStringLiteral("[12:34:56.789] 12 34 "), QStringLiteral("12 34"), true,
             {15}},
    FindCase{"HexQueryInTextDisplayIsText", QStringLiteral("AA 55 aa55"), QStringLiteral("aa55"), false, {6}}));

TEST(FindAround, NextAndPreviousGoRoundTheEnds)
{
    RecvBuffer buffer;
    buffer.append(QStringLiteral("x OK y OK z OK"));
    RecvFind find(buffer);
    find.setQuery(QStringLiteral("ok"), false);
    ASSERT_TRUE(find.countSome(1 << 20));
    EXPECT_EQ(find.next(0), 2);
    EXPECT_EQ(find.next(3), 7);
    EXPECT_EQ(find.next(13), 2);   // past the last: the first
    EXPECT_EQ(find.previous(7), 2);
    EXPECT_EQ(find.previous(2), 12);   // before the first: the last
    EXPECT_EQ(find.previous(buffer.end()), 12);
}

// The view counts new text all at once as it is shown, with a budget of
// "everything".
TEST(FindFollowsTheText, NewTextIsCountedAllAtOnce)
{
    RecvBuffer buffer;
    buffer.append(QStringLiteral("ok 1\r\n"));
    RecvFind find(buffer);
    find.setQuery(QStringLiteral("ok"), false);
    ASSERT_TRUE(find.countSome(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(find.total(), 1);
    buffer.append(QStringLiteral("OK 2\r\n"));
    EXPECT_FALSE(find.counted());
    EXPECT_TRUE(find.countSome(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(find.total(), 2);
}

// A long stream appended piece by piece and dropped from the top, the
// matches counted a little at a time as a window would: the counts, numbers
// and next/previous always agree with a plain scan of the text there is.
TEST(FindFollowsTheText, CountsInPartsAgreeWithAPlainScan)
{
    std::mt19937 rng(28);
    const QString pieces[] = {QStringLiteral("ok "), QStringLiteral("OK\r\n"), QStringLiteral("温度 o"),
                              QStringLiteral("k"), QStringLiteral("xx ")};
    std::uniform_int_distribution<int> pick(0, 4);
    RecvBuffer buffer;
    RecvFind find(buffer);
    find.setQuery(QStringLiteral("ok"), false);
    for (int round = 0; round < 300; ++round) {
        QString text;
        for (int i = 0; i < 400; ++i)
            text += pieces[pick(rng)];
        buffer.append(text);
        if (round % 7 == 6) {
            buffer.dropBefore(buffer.begin() + buffer.size() / 3);
            find.dropped();
        }
        if (round % 50 == 49) {
            buffer.clear();
            find.dropped();
        }
        while (!find.countSome(RecvFind::kBlock / 3)) {}
        const std::vector<qint64> plain = [&] {
            std::vector<qint64> starts;
            const QString all = buffer.text(buffer.begin(), buffer.end());
            for (qsizetype at = all.indexOf(QStringLiteral("ok"), 0, Qt::CaseInsensitive); at >= 0;
                 at = all.indexOf(QStringLiteral("ok"), at + 1, Qt::CaseInsensitive))
                starts.push_back(buffer.begin() + at);
            return starts;
        }();
        ASSERT_EQ(find.total(), qint64(plain.size())) << "round " << round;
        if (plain.empty())
            continue;
        ASSERT_EQ(find.numberOf(plain.back()), qint64(plain.size())) << "round " << round;
        const std::size_t middle = plain.size() / 2;
        ASSERT_EQ(find.numberOf(plain[middle]), qint64(middle + 1)) << "round " << round;
        ASSERT_EQ(find.next(plain[middle] + 1), middle + 1 < plain.size() ? plain[middle + 1] : plain.front());
        ASSERT_EQ(find.previous(plain[middle]), middle > 0 ? plain[middle - 1] : plain.back());
    }
}

} // namespace
} // namespace quillon
