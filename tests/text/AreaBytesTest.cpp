#include "AreaBytes.h"
#include "HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>

namespace quillon {
namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class BytesInTheArea : public ::testing::TestWithParam<Case> {};

TEST_P(BytesInTheArea, BecomeTheirTextAndGoOutAsTheyCame)
{
    EXPECT_EQ(bytesToAreaText(GetParam().bytes), GetParam().text);
    EXPECT_EQ(areaTextToBytes(GetParam().text), GetParam().bytes);
    EXPECT_EQ(areaTextByteCount(GetParam().text), GetParam().bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Table, BytesInTheArea, ::testing::Values(
    Case{"CrLfIsALineBreak", "AT\r\nOK\r\n", u"AT\nOK\n"},
    Case{"LoneLfStaysLf", "AT\nOK\n", u"AT\uF70AOK\uF70A"},
    Case{"LoneCrStaysCr", "AT\rOK", u"AT\uF70DOK"},
    Case{"CrBeforeCrLf", "\r\r\n", u"\uF70D\n"},
    Case{"LfCrIsNoLineBreak", "\n\r", u"\uF70A\uF70D"},
    Case{"DoubleByteCharacters", "\xD6\xD0" "A", u"中A"},
    Case{"EuroIsOneByte", "\x80", u"€"},
    Case{"FfIsNoCharacter", "\xFF" "A", u"\uF7FFA"},
    Case{"LeadByteAtTheEnd", "A\xD6", u"A\uF7D6"},
    Case{"LeadByteBeforeANonTrail", "\xD6 \xD6\xFF", u"\uF7D6 \uF7D6\uF7FF"},
    Case{"LeadByteBeforeAnAsciiDigit", "\x81" "0", u"\uF781" "0"},
    Case{"ControlBytesOtherThanTab", std::string("\x01\t\x1B\x7F\x00", 5), u"\uF701\t\uF71B\uF77F\uF700"},
    Case{"Empty", "", u""}));

class BytesInTheAreaUtf8 : public ::testing::TestWithParam<Case> {};

TEST_P(BytesInTheAreaUtf8, BecomeTheirTextAndGoOutAsTheyCame)
{
    EXPECT_EQ(bytesToAreaText(GetParam().bytes, TextEncoding::Utf8), GetParam().text);
    EXPECT_EQ(areaTextToBytes(GetParam().text, TextEncoding::Utf8), GetParam().bytes);
    EXPECT_EQ(areaTextByteCount(GetParam().text, TextEncoding::Utf8), GetParam().bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Table, BytesInTheAreaUtf8, ::testing::Values(
    Case{"CrLfIsALineBreak", "AT\r\nOK\r\n", u"AT\nOK\n"},
    Case{"LoneLfStaysLf", "AT\nOK", u"AT\uF70AOK"},
    Case{"Characters", "\xE4\xB8\xAD\xE6\x96\x87" "A", u"中文A"},
    Case{"Emoji", "\xF0\x9F\x98\x80", u"\U0001F600"},
    Case{"CodePage936BytesAreNoCharacters", "\xD6\xD0", u"\uF7D6\uF7D0"},
    Case{"StrayLeadBeforeCrLf", "\xE4\r\n", u"\uF7E4\n"},
    Case{"StrayLeadBeforeAscii", "\xE4\xB8" "A", u"\uF7E4\uF7B8" "A"},
    Case{"FfAndFe", "\xFF\xFE", u"\uF7FF\uF7FE"},
    Case{"Overlong", "\xC0\x80\xE0\x80\x80", u"\uF7C0\uF780\uF7E0\uF780\uF780"},
    Case{"Surrogate", "\xED\xB0\x80", u"\uF7ED\uF7B0\uF780"},
    Case{"C1Control", "\xC2\x85", u"\uF7C2\uF785"},
    Case{"NoBreakSpace", "\xC2\xA0", u"\uF7C2\uF7A0"},
    Case{"LineSeparator", "\xE2\x80\xA8", u"\uF7E2\uF780\uF7A8"},
    Case{"RawByteCharactersOwnCode", "\xEF\x9F\xBF", u"\uF7EF\uF79F\uF7BF"},
    Case{"ControlBytesOtherThanTab", std::string("\x01\t\x7F\x00", 4), u"\uF701\t\uF77F\uF700"}));

TEST(AreaText, TypedTextGoesOutInTheEncodingChosen)
{
    EXPECT_EQ(areaTextToBytes(u"中文ABC", TextEncoding::Gbk), "\xD6\xD0\xCE\xC4" "ABC");
    EXPECT_EQ(areaTextToBytes(u"中文ABC", TextEncoding::Utf8), "\xE4\xB8\xAD\xE6\x96\x87" "ABC");
    EXPECT_EQ(areaTextByteCount(u"中文ABC", TextEncoding::Utf8), 9u);
    EXPECT_EQ(areaTextToBytes(u"a\nb\u2029\U0001F600", TextEncoding::Utf8), "a\r\nb\r\n\xF0\x9F\x98\x80");
    // A lone surrogate is the one thing UTF-8 cannot carry.
    EXPECT_EQ(areaTextToBytes(u"\xD800" "a", TextEncoding::Utf8), "?a");
    EXPECT_EQ(areaTextFittingUnits(u"中文", 5, TextEncoding::Utf8), 1u);
    EXPECT_EQ(areaTextFittingUnits(u"\U0001F600x", 4, TextEncoding::Utf8), 2u);
}

struct UncarriedCase {
    const char* name;
    std::u16string text;
    TextEncoding encoding;
    std::size_t at;
    std::size_t units;
};

std::ostream& operator<<(std::ostream& os, const UncarriedCase& c) { return os << c.name; }

class UncarriedCharacters : public ::testing::TestWithParam<UncarriedCase> {};

TEST_P(UncarriedCharacters, AreFoundWhereTheyStand)
{
    const Uncarried found = areaTextUncarried(GetParam().text, GetParam().encoding);
    EXPECT_EQ(found.at, GetParam().at);
    EXPECT_EQ(found.units, GetParam().units);
}

constexpr std::size_t kNone = std::u16string_view::npos;

INSTANTIATE_TEST_SUITE_P(Table, UncarriedCharacters, ::testing::Values(
    UncarriedCase{"EmojiUnderGbk", u"ab\U0001F600c", TextEncoding::Gbk, 2, 2},
    UncarriedCase{"ThaiUnderGbk", u"\u0E01", TextEncoding::Gbk, 0, 1},
    UncarriedCase{"ChineseUnderGbk", u"中文ABC€", TextEncoding::Gbk, kNone, 0},
    UncarriedCase{"QuestionMarkIsCarried", u"?", TextEncoding::Gbk, kNone, 0},
    UncarriedCase{"RawBytesAndBreaksAreCarried", u"\uF7FF\n\u2029", TextEncoding::Gbk, kNone, 0},
    UncarriedCase{"EmojiUnderUtf8", u"\U0001F600\u0E01", TextEncoding::Utf8, kNone, 0},
    UncarriedCase{"LoneSurrogateUnderUtf8", u"a\xDC00", TextEncoding::Utf8, 1, 1}));

TEST(AreaText, TypedTextGoesOutAsCodePage936)
{
    // What the editor holds for typed text: a line break as LF (or one of its
    // separators), and characters code page 936 may not have.
    EXPECT_EQ(areaTextToBytes(u"a\nb"), "a\r\nb");
    EXPECT_EQ(areaTextToBytes(u"a\r\nb\rc\u2029d"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(areaTextToBytes(u"\u0E01\U0001F600"), "??");
    EXPECT_EQ(areaTextByteCount(u"\u0E01\U0001F600"), 2u);
    // A raw byte next to typed text stays the byte it is.
    EXPECT_EQ(areaTextToBytes(u"\uF7D6中\uF7D0"), "\xD6\xD6\xD0\xD0");
}

TEST(AreaText, FittingKeepsCharactersWhole)
{
    EXPECT_EQ(areaTextFittingUnits(u"\uF7FF中", 2), 1u);
    EXPECT_EQ(areaTextFittingUnits(u"\uF7FF中", 3), 2u);
    EXPECT_EQ(areaTextFittingUnits(u"a\r\nb", 2), 1u);
}

TEST(AreaText, EveryOneAndTwoByteStringComesBack)
{
    for (int first = 0; first < 0x100; ++first) {
        const std::string one(1, char(first));
        ASSERT_EQ(areaTextToBytes(bytesToAreaText(one)), one) << first;
        for (int second = 0; second < 0x100; ++second) {
            const std::string two{char(first), char(second)};
            const std::u16string text = bytesToAreaText(two);
            ASSERT_EQ(areaTextToBytes(text), two) << first << ' ' << second;
            ASSERT_EQ(areaTextByteCount(text), 2u) << first << ' ' << second;
        }
    }
}

TEST(AreaText, EveryOneAndTwoByteStringComesBackInUtf8)
{
    for (int first = 0; first < 0x100; ++first) {
        for (int second = 0; second < 0x100; ++second) {
            const std::string two{char(first), char(second)};
            const std::u16string text = bytesToAreaText(two, TextEncoding::Utf8);
            ASSERT_EQ(areaTextToBytes(text, TextEncoding::Utf8), two) << first << ' ' << second;
            ASSERT_EQ(areaTextByteCount(text, TextEncoding::Utf8), 2u) << first << ' ' << second;
        }
    }
}

// Random zero-free byte strings of up to 1365 bytes (what hex input holds),
// drawn so that line ends, lead and trail bytes and undecodable bytes meet
// often: each byte is one of a few kinds, then a value of that kind.
std::string randomBytes(std::mt19937& rng)
{
    std::uniform_int_distribution<std::size_t> length(0, kMaxHexConvertBytes);
    std::uniform_int_distribution<int> kind(0, 6);
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::uniform_int_distribution<int> lead(0x81, 0xFE);
    std::uniform_int_distribution<int> trail(0x40, 0xFE);
    // UTF-8: a lead byte, or a continuation byte.
    std::uniform_int_distribution<int> utf8(0x80, 0xF4);
    const char specials[] = {'\r', '\n', '\x80', '\xFF', '\x7F', '\x01', '\t'};
    std::uniform_int_distribution<std::size_t> special(0, sizeof specials - 1);
    std::string bytes(length(rng), ' ');
    for (char& b : bytes) {
        switch (kind(rng)) {
        case 0: b = char(any(rng)); break;
        case 1: b = char(ascii(rng)); break;
        case 2: b = char(lead(rng)); break;
        case 3: b = char(trail(rng)); break;
        case 4: b = char(utf8(rng)); break;
        default: b = specials[special(rng)]; break;
        }
    }
    return bytes;
}

TEST(AreaText, BothHexRoundTripsGiveBackWhatTheyStartedWith)
{
    std::mt19937 rng(19);
    for (int i = 0; i < 2000; ++i) {
        const std::string bytes = randomBytes(rng);
        // Bytes as hex text (hex input), switched to text input, then sent.
        const std::u16string text = bytesToAreaText(convertToPlainText(toHexText(bytes)));
        ASSERT_EQ(areaTextToBytes(text), bytes) << "iteration " << i;
        ASSERT_EQ(areaTextByteCount(text), bytes.size()) << "iteration " << i;
        // That text switched to hex input and back.
        const std::string hex = convertToHexText(areaTextToBytes(text));
        ASSERT_EQ(hex, toHexText(bytes)) << "iteration " << i;
        ASSERT_EQ(bytesToAreaText(convertToPlainText(hex)), text) << "iteration " << i;
    }
}

// The send area's bytes through a switch of the encoding and back: the text
// shown changes, the bytes it goes out as never do.
TEST(AreaText, BytesStayTheSameThroughASwitchOfTheEncodingAndBack)
{
    std::mt19937 rng(28);
    const TextEncoding encodings[] = {TextEncoding::Gbk, TextEncoding::Utf8};
    for (int i = 0; i < 2000; ++i) {
        const std::string bytes = randomBytes(rng);
        for (const TextEncoding from : encodings) {
            const TextEncoding to = from == TextEncoding::Gbk ? TextEncoding::Utf8 : TextEncoding::Gbk;
            const std::u16string before = bytesToAreaText(bytes, from);
            const std::u16string switched = bytesToAreaText(areaTextToBytes(before, from), to);
            ASSERT_EQ(areaTextToBytes(switched, to), bytes) << "iteration " << i;
            ASSERT_EQ(areaTextByteCount(switched, to), bytes.size()) << "iteration " << i;
            ASSERT_EQ(bytesToAreaText(areaTextToBytes(switched, to), from), before) << "iteration " << i;
        }
    }
}

} // namespace
} // namespace quillon
