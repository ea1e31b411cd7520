#include "HexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

struct Case {
    std::string input;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c)
{
    return os << '"' << c.input << "\" -> \"" << c.expected << '"';
}

class ConvertToHex : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertToHex, WritesATripletPerByte)
{
    EXPECT_EQ(convertToHexText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertToHex, ::testing::Values(
    Case{"", ""},
    Case{"AB", "41 42 "},
    Case{"\xD6\xD0" "A", "D6 D0 41 "},                  // 中A
    Case{"\r\n", "0D 0A "},
    Case{std::string("\x00\xFF\x7F", 3), "00 FF 7F "}));

class ConvertToText : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertToText, ReadsByPositionAndStopsAtZero)
{
    EXPECT_EQ(convertToPlainText(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, ConvertToText, ::testing::Values(
    Case{"", ""},
    Case{"41 42", "AB"},
    Case{"41 42 ", "AB"},
    Case{"41 4", "A"},                    // a lone digit at the end is not read
    Case{"4", ""},
    Case{"41 00 42", "A"},                // the zero byte ends the text
    Case{"00 41 ", ""},
    Case{"D6 D0 41 ", "\xD6\xD0" "A"},
    Case{"41 4A 42", "AJB"},
    Case{"41 4a", "AA"},                  // lower case is no digit: low half from the byte before
    Case{"414243", "A$"},                 // 41 from 0/1, 24 from 3/4
    Case{"4x xA", "@J"},                  // 40 (no low half yet: 0), then 4A: each half carried on its own
    Case{"0D 0A ", "\r\n"},
    Case{"xx 41", ""},                    // fresh reader: missing halves are 0, so 00 ends the text at once
    Case{"x1 4x", std::string("\x01\x41", 2)}));

TEST(HexText, CapsTheConversionAt1365Bytes)
{
    const std::string text(2000, 'Q');
    const std::string hex = convertToHexText(text);
    ASSERT_EQ(hex.size(), 4095u);
    EXPECT_EQ(hex.substr(4089), "51 51 ");
    EXPECT_EQ(convertToPlainText(hex), text.substr(0, 1365));
}

TEST(HexText, ByteCountOfALength)
{
    const std::vector<std::pair<std::size_t, std::size_t>> table = {
        {0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {4095, 1365}, {4099, 1366}};
    for (const auto& [length, bytes] : table)
        EXPECT_EQ(hexTextByteCount(length), bytes) << length;
}

TEST(HexText, AllByteValuesRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string hex = toHexText(all);
    ASSERT_EQ(hex.size(), 3u * 256);
    for (int b = 0; b < 256; ++b) {
        static const char digits[] = "0123456789ABCDEF";
        const std::string triplet{digits[b >> 4], digits[b & 15], ' '};
        EXPECT_EQ(hex.substr(3 * b, 3), triplet) << b;
    }
    HexReader reader;
    EXPECT_EQ(reader.read(hex), all);
    // and without the final blank, as a text typed from empty ends
    HexReader typed;
    EXPECT_EQ(typed.read(hex.substr(0, hex.size() - 1)), all);
}

TEST(HexReader, StartsWithZeroHalves)
{
    HexReader reader;
    EXPECT_EQ(reader.high(), 0);
    EXPECT_EQ(reader.low(), 0);
    EXPECT_EQ(reader.read("  "), std::string(1, '\0'));
}

TEST(HexReader, CarriesHalvesFromOneReadToTheNext)
{
    HexReader reader;
    EXPECT_EQ(reader.read("3C"), "\x3C");
    EXPECT_EQ(reader.high(), 0x3);
    EXPECT_EQ(reader.low(), 0xC);
    EXPECT_EQ(reader.read("x5 7y"), "\x35\x75");   // high from the last read, then low from the byte before
    EXPECT_EQ(reader.high(), 0x7);
    EXPECT_EQ(reader.low(), 0x5);
    EXPECT_EQ(reader.read(""), "");                // an empty send changes nothing
    EXPECT_EQ(reader.read("--"), "\x75");
    EXPECT_EQ(reader.read("a1"), "\x71");          // lower-case a is no digit
}

// Hex typed by hand is read whole or refused whole: a row that would send
// half of what it says sends nothing.
struct TypedHex {
    const char* name;
    std::string text;
    bool valid;
    std::string bytes;
};

std::ostream& operator<<(std::ostream& os, const TypedHex& c) { return os << c.name; }

class ReadHexBytes : public ::testing::TestWithParam<TypedHex> {};

TEST_P(ReadHexBytes, ReadsAllOrNothing)
{
    std::string bytes = "untouched";
    EXPECT_EQ(readHexBytes(GetParam().text, bytes), GetParam().valid);
    EXPECT_EQ(bytes, GetParam().valid ? GetParam().bytes : std::string("untouched"));
}

INSTANTIATE_TEST_SUITE_P(Table, ReadHexBytes, ::testing::Values(
    TypedHex{"Triplets", "01 03 00 0A", true, std::string("\x01\x03\x00\x0A", 4)},
    TypedHex{"TrailingBlank", "41 42 ", true, "AB"},
    TypedHex{"RunTogether", "0103000a", true, std::string("\x01\x03\x00\x0A", 4)},
    TypedHex{"LowerCase", "ff fe", true, "\xFF\xFE"},
    TypedHex{"TabsAndRuns", "\t41  4243\t", true, "ABC"},
    TypedHex{"Empty", "", true, ""},
    TypedHex{"BlanksOnly", "   ", true, ""},
    TypedHex{"OddDigitAtTheEnd", "01 0", false, ""},
    TypedHex{"OddGroupInTheMiddle", "01 234 56", false, ""},
    TypedHex{"SingleDigits", "1 2", false, ""},
    TypedHex{"ForeignLetter", "01 0G", false, ""},
    TypedHex{"Comma", "01,02", false, ""},
    TypedHex{"PrefixNotation", "0x41", false, ""},
    TypedHex{"LineBreak", "41\n42", false, ""},
    TypedHex{"NonAscii", "41 \xE4\xB8\xAD", false, ""}),
    [](const ::testing::TestParamInfo<TypedHex>& row) { return std::string(row.param.name); });

TEST(HexReader, ConversionUsesAFreshReader)
{
    HexReader used;
    used.read("7F");
    EXPECT_EQ(convertToPlainText("x1"), "\x01");
}

} // namespace
} // namespace quillon
