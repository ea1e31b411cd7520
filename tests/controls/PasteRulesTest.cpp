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

// A hex paste in text input: every byte is typed at the caret. Bytes that
// are no key land as the bytes they are, and go out as they came.
struct BytesInCase {
    const char* name;
    const char16_t* before;
    std::string bytes;
    const char16_t* after;
};

std::ostream& operator<<(std::ostream& os, const BytesInCase& c) { return os << c.name; }

class TypedBytes : public ::testing::TestWithParam<BytesInCase> {};

TEST_P(TypedBytes, LandAsTheBytesTheyAre)
{
    const EditState before = parseState(QString::fromUtf16(GetParam().before));
    EditState st = before;
    paste::typeBytes(st, GetParam().bytes);
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
    // What goes out is the text around the selection and the bytes as they came.
    EXPECT_EQ(areaTextToCp936(st.text), areaTextToCp936(QStringView(before.text).left(before.start)) + GetParam().bytes
                                            + areaTextToCp936(QStringView(before.text).mid(before.end)));
}

INSTANTIATE_TEST_SUITE_P(Table, TypedBytes, ::testing::Values(
    BytesInCase{"AtTheCaret", u"x|y", "AB", u"xAB|y"},
    BytesInCase{"OverTheSelection", u"[sel]", "\xD6\xD0", u"中|"},
    BytesInCase{"TabIsATab", u"|", "a\tb", u"a\tb|"},
    BytesInCase{"StartOfHeadingStaysAByte", u"x|", "\x01", u"x\uF701|"},
    BytesInCase{"ControlBytesStayBytes", u"x|", "\x03\x16\x1A\x1B", u"x\uF703\uF716\uF71A\uF71B|"},
    BytesInCase{"ZeroStaysAByte", u"|", std::string("A\0B", 3), u"A\uF700B|"},
    BytesInCase{"FfStaysAByte", u"|", "a\xFF", u"a\uF7FF|"},
    BytesInCase{"LoneLeadByteStaysAByte", u"|", "\xD6" "0\xD6", u"\uF7D6" "0\uF7D6|"},
    BytesInCase{"EuroAndUndecodableBytes", u"|", "\x80\x81" "0", u"€\uF781" "0|"}));

// Bytes the editor takes as keys act as those keys.
class BytesAsKeys : public ::testing::TestWithParam<BytesInCase> {};

TEST_P(BytesAsKeys, ActAsTheKey)
{
    EditState st = parseState(QString::fromUtf16(GetParam().before));
    paste::typeBytes(st, GetParam().bytes);
    EXPECT_EQ(picture(st), QString::fromUtf16(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(Table, BytesAsKeys, ::testing::Values(
    BytesInCase{"BackspaceDeletesTheCharacterBefore", u"ab|c", "\b", u"a|c"},
    BytesInCase{"BackspaceDeletesTheSelection", u"a[bc]d", "\bX", u"aX|d"},
    BytesInCase{"BackspaceAtTheStartDoesNothing", u"|a", "\b", u"|a"},
    BytesInCase{"BackspaceTakesADoubleByteCharacterWhole", u"x|", "\xD6\xD0\b", u"x|"},
    BytesInCase{"BackspaceTakesARawByteWhole", u"x|", "\xD6\xFF\b", u"x\uF7D6|"},
    BytesInCase{"BackspaceTakesASurrogatePairWhole", u"a\U0001F600|", "\b", u"a|"},
    BytesInCase{"CrLfIsOneLineBreak", u"|", "a\r\nb", u"a\nb|"},
    BytesInCase{"LoneCrIsALineBreak", u"|", "a\rb", u"a\nb|"},
    BytesInCase{"LoneLfIsALineBreak", u"|", "a\nb", u"a\nb|"},
    BytesInCase{"LfCrIsTwoLineBreaks", u"|", "\n\r", u"\n\n|"},
    BytesInCase{"LineBreakOverTheSelection", u"a[b]c", "\r\n", u"a\n|c"},
    BytesInCase{"LeadByteBeforeALineBreakStaysAByte", u"|", "\xD6\r\n", u"\uF7D6\n|"}));

TEST(TypedBytes, CharactersPastTheLimitAreRefusedWhole)
{
    EditState st = parseState(u"ab|");
    paste::typeBytes(st, "\xD6\xD0\xCE\xC4", 5);   // 2 + 2, and 2 more would be 6
    EXPECT_EQ(picture(st), q(u"ab中|"));
    st = parseState(u"abc|");
    paste::typeBytes(st, "\r\nx", 4);   // a line break is CR LF, whole or not at all
    EXPECT_EQ(picture(st), q(u"abcx|"));
    st = parseState(u"a[中]b");
    paste::typeBytes(st, "xyz", 4);   // the selection's two bytes are freed
    EXPECT_EQ(picture(st), q(u"axy|b"));
    st = parseState(u"a|");
    paste::typeBytes(st, "\xFF\xFFx", 3);   // a raw byte takes one
    EXPECT_EQ(picture(st), q(u"a\uF7FF\uF7FF|"));
    st = parseState(u"ab|");
    paste::typeBytes(st, "\xD6\xD0\b\xD6\xD0", 3);   // a backspace makes room
    EXPECT_EQ(picture(st), q(u"a中|"));
    st = parseState(u"[a]bc");
    paste::typeBytes(st, "\xD6\xD0\xCE\xC4", 3);   // nothing taken keeps the selection
    EXPECT_EQ(picture(st), q(u"[a]bc"));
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
    BytesCase{"RawBytesAreOneByteEach", u"\uF700\uF70D\uF7FF", 3},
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
    EXPECT_EQ(cp936ToAreaText("\xD6\xD0" "A\r\n"), q(u"中A\n"));   // as the editor gives a line break back
}

} // namespace
} // namespace quillon
