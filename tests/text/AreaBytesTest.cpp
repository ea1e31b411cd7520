#include "AreaBytes.h"
#include "HexText.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Random zero-free byte strings of up to 1365 bytes (what hex input holds),
// drawn so that line ends, lead and trail bytes and undecodable bytes meet
// often: each byte is one of a few kinds, then a value of that kind.
std::string randomBytes(std::mt19937& rng)
{
    std::uniform_int_distribution<std::size_t> length(0, kMaxHexConvertBytes);
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<int> any(1, 255);
    std::uniform_int_distribution<int> ascii(0x20, 0x7E);
    std::uniform_int_distribution<int> lead(0x81, 0xFE);
    std::uniform_int_distribution<int> trail(0x40, 0xFE);
    const char specials[] = {'\r', '\n', '\x80', '\xFF', '\x7F', '\x01', '\t'};
    std::uniform_int_distribution<std::size_t> special(0, sizeof specials - 1);
    std::string bytes(length(rng), ' ');
    for (char& b : bytes) {
        switch (kind(rng)) {
        case 0: b = char(any(rng)); break;
        case 1: b = char(ascii(rng)); break;
        case 2: b = char(lead(rng)); break;
        case 3: b = char(trail(rng)); break;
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

} // namespace
} // namespace quillon
