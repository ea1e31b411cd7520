#include "AreaText.h"
#include "PasteRules.h"
#include "StateNotation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quillon {
namespace {

using test::parseState;
using test::picture;
using test::q;

TEST(PasteWarnings, FourKilobyteBoundary)
{
    // Decimal paste in hex input: area + clipboard + its terminating zero.
    EXPECT_FALSE(paste::decimalPasteWarns(3895, 200));   // 3895 + 201 = 4096
    EXPECT_TRUE(paste::decimalPasteWarns(3896, 200));
    EXPECT_TRUE(paste::decimalPasteWarns(4000, 200));    // 4000 + 201
    EXPECT_FALSE(paste::decimalPasteWarns(0, 0));
    // Hex paste: half of clipboard + zero, rounded down.
    EXPECT_TRUE(paste::hexPasteWarns(4000, 200));        // 4000 + 100
    EXPECT_FALSE(paste::hexPasteWarns(3996, 200));       // 3996 + 100 = 4096
    EXPECT_TRUE(paste::hexPasteWarns(3997, 200));
    EXPECT_TRUE(paste::hexPasteWarns(3996, 201));        // 202 / 2 = 101
}

struct PairCase {
    const char16_t* clip;
    std::string bytes;
};

class HexPairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(HexPairs, ReadsDigitsInPairsSkippingTheRest)
{
    EXPECT_EQ(paste::hexPairsToBytes(QString::fromUtf16(GetParam().clip)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, HexPairs, ::testing::Values(
    PairCase{u"41 42", "AB"},
    PairCase{u"4142", "AB"},
    PairCase{u"4 1 4 2", "AB"},
    PairCase{u"414", "A"},               // a last single digit is dropped
    PairCase{u"4a 4B", "JK"},
    PairCase{u"4x1\r\n4中2", "AB"},
    PairCase{u"", ""},
    PairCase{u"D6D0", "\xD6\xD0"}));

TEST(HexPasteChars, AdmitsDigitsBlanksAndLineBreaks)
{
    EXPECT_FALSE(paste::hasForeignChars(u"4a 4B\r\n"));
    EXPECT_TRUE(paste::hasForeignChars(u"4G"));
    EXPECT_TRUE(paste::hasForeignChars(u"41\t42"));
    EXPECT_TRUE(paste::hasForeignChars(u"41,42"));
    EXPECT_EQ(paste::admittedHexChars(u"4G"), q(u"4"));
    EXPECT_EQ(paste::admittedHexChars(u"0x41, 中42"), q(u"041 42"));
}

TEST(DecimalPasteDigits, HighDigitFirstUpperCase)
{
    EXPECT_EQ(paste::byteDigits("AB"), q(u"4142"));
    EXPECT_EQ(paste::byteDigits(std::string("\xD6\xD0\x00\xFF", 4)), q(u"D6D000FF"));
    EXPECT_EQ(paste::byteDigits(""), q(u""));
}

struct KeysCase {
    const char16_t* before;
    std::u16string typed;
    const char16_t* after;
};

class TypedAsKeys : public ::testing::TestWithParam<KeysCase> {};

TEST_P(TypedAsKeys, BytesActAsTheKeysTheyAre)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    paste::typeAsKeys(st, QString::fromStdU16String(GetParam().typed));
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Table, TypedAsKeys, ::testing::Values(
    KeysCase{u"x|y", u"AB", u"xAB|y"},
    KeysCase{u"[sel]", u"中", u"中|"},
    KeysCase{u"ab|", u"\b", u"a|"},
    KeysCase{u"a[bc]", u"\b", u"a|"},
    KeysCase{u"|", u"\b", u"|"},
    KeysCase{u"|", u"a\r\nb\rc\nd", u"a\nb\nc\nd|"},
    KeysCase{u"|", u"a\tb", u"a\tb|"},
    // Control characters that would be shortcuts (copy, paste, cut, undo)
    // and other control bytes are not keys here: dropped.
    KeysCase{u"x|", u"\x03\x16\x18\x1A\x01", u"x|"},
    KeysCase{u"|", std::u16string(u"A\0B", 3), u"AB|"}));

TEST(TypedAsKeys, StopsAtTheLimit)
{
    EditState st = parseState(u"abc|");
    paste::typeAsKeys(st, u"defg", 5);
    EXPECT_EQ(picture(st), q(u"abcde|"));
}

TEST(TypedAsKeys, LimitCountsCodePage936Bytes)
{
    EditState st = parseState(u"ab|");
    paste::typeAsKeys(st, u"中文", 5);   // 2 + 2, and 2 more would be 6
    EXPECT_EQ(picture(st), q(u"ab中|"));
    st = parseState(u"abc|");
    paste::typeAsKeys(st, u"\r\nx", 5);   // a line break is CR LF
    EXPECT_EQ(picture(st), q(u"abc\n|"));
    st = parseState(u"a[中]b");
    paste::typeAsKeys(st, u"xyz", 4);   // the selection's two bytes are freed
    EXPECT_EQ(picture(st), q(u"axy|b"));
    st = parseState(u"a中|");
    paste::typeAsKeys(st, u"\bxy", 3);   // and so are a deleted character's
    EXPECT_EQ(picture(st), q(u"axy|"));
    st = parseState(u"aaa|");
    paste::typeAsKeys(st, u"\U0001F600\U0001F600", 4);   // a pair goes out as one "?"
    EXPECT_EQ(picture(st), q(u"aaa\U0001F600|"));
    paste::typeAsKeys(st, u"\b", 4);
    paste::typeAsKeys(st, u"xy", 4);   // the pair's byte freed whole
    EXPECT_EQ(picture(st), q(u"aaax|"));
}

// What an area's text takes when it goes out, counted without converting,
// and how much of a text fits in a number of bytes.
struct BytesCase {
    const char* name;
    std::u16string text;
    std::size_t bytes;
};

std::ostream& operator<<(std::ostream& os, const BytesCase& c) { return os << c.name; }

class AreaTextBytes : public ::testing::TestWithParam<BytesCase> {};

TEST_P(AreaTextBytes, CountsWhatTheConversionGives)
{
    const QString text = QString::fromStdU16String(GetParam().text);
    EXPECT_EQ(areaTextBytes(text), GetParam().bytes);
    EXPECT_EQ(areaTextToCp936(text).size(), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Table, AreaTextBytes, ::testing::Values(
    BytesCase{"Ascii", u"AT+1", 4},
    BytesCase{"DoubleByte", u"中文", 4},
    BytesCase{"EuroIsOneByte", u"€", 1},
    BytesCase{"EveryLineBreakIsCrLf", u"a\nb\r\nc\rd", 10},
    BytesCase{"EditorSeparatorsAreLineBreaks", u"a\u2028b\u2029\uFDD0", 8},
    BytesCase{"NoFormIsOneQuestionMark", u"\u0E01\u00A0", 2},
    BytesCase{"SurrogatePairIsOneQuestionMark", u"\U0001F600x", 2},
    BytesCase{"LoneSurrogateIsOneQuestionMark", u"\xD800x", 2},
    BytesCase{"Empty", u"", 0}));

TEST(AreaText, FittingKeepsCharactersWhole)
{
    EXPECT_EQ(areaTextFitting(u"中文", 3), 1);
    EXPECT_EQ(areaTextFitting(u"中文", 4), 2);
    EXPECT_EQ(areaTextFitting(u"a\r\nb", 2), 1);   // CR LF goes whole or not at all
    EXPECT_EQ(areaTextFitting(u"a\r\nb", 3), 3);
    EXPECT_EQ(areaTextFitting(QString::fromStdU16String(u"\U0001F600x"), 1), 2);
    EXPECT_EQ(areaTextFitting(u"ab", 0), 0);
    EXPECT_EQ(areaTextFitting(u"ab", 100), 2);
}

TEST(AreaText, LineBreaksAreCrLfInBytes)
{
    EXPECT_EQ(areaTextToCp936(u"a\nb"), "a\r\nb");
    EXPECT_EQ(areaTextToCp936(u"a\r\nb\rc"), "a\r\nb\r\nc");
    EXPECT_EQ(areaTextToCp936(q(u"a") + QChar(0x2029) + q(u"b")), "a\r\nb");
    EXPECT_EQ(areaTextToCp936(u"中A"), "\xD6\xD0" "A");
    EXPECT_EQ(cp936ToAreaText("\xD6\xD0" "A\r\n"), q(u"中A\r\n"));
}

} // namespace
} // namespace quillon
