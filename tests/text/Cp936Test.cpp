#include "Cp936.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace quillon {
namespace {

using namespace std::string_literals;

TEST(Cp936, RoundTripOfChineseText)
{
    const std::u16string text = u"中文 ABC，接收：4\r\n";
    const std::string bytes = encodeCp936(text);
    EXPECT_EQ(bytes.substr(0, 4), "\xD6\xD0\xCE\xC4");
    EXPECT_EQ(decodeCp936(bytes), text);
}

TEST(Cp936, EuroSignIsByte80)
{
    EXPECT_EQ(encodeCp936(u"€"), "\x80");
    EXPECT_EQ(decodeCp936("\x80"), u"€");
}

struct Unencodable {
    std::u16string text;
    std::string expected;
};

class Cp936Encode : public ::testing::TestWithParam<Unencodable> {};

TEST_P(Cp936Encode, UnencodableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(encodeCp936(GetParam().text), GetParam().expected);
    EXPECT_EQ(cp936Length(GetParam().text), GetParam().expected.size());
}

INSTANTIATE_TEST_SUITE_P(Table, Cp936Encode, ::testing::Values(
    Unencodable{u"A\u0E01B", "A?B"},                   // Thai
    Unencodable{u"a\U0001F600b", "a?b"},               // surrogate pair: one "?"
    Unencodable{u"\U0001F600\U0001F600", "??"},
    Unencodable{u"x\xD800", "x?"},                     // lone high surrogate at the end
    Unencodable{u"\xDC00中", "?\xD6\xD0"},             // lone low surrogate
    Unencodable{u"\xD800y", "?y"}));

// Threads that meet new characters together fill the same width table.
TEST(Cp936Length, CountsTheSameOnDistinctThreads)
{
    std::u16string text;
    for (char16_t c = 0x4E00; c < 0x4E00 + 2000; ++c)
        text += c;
    text += u"\u0E01€x";
    const std::size_t expected = encodeCp936(text).size();
    std::vector<std::size_t> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, &text, t] { results[t] = cp936Length(text); });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t r : results)
        EXPECT_EQ(r, expected);
}

// The count without converting agrees with the converter for every
// character of the basic plane: one byte (ASCII, the euro sign, "?" for what
// has no code page 936 form) or two.
TEST(Cp936Length, EveryCharacterCountsAsTheConverterWritesIt)
{
    Cp936Encoder encoder;
    std::size_t twoByte = 0;
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t unit = static_cast<char16_t>(c);
        const std::size_t bytes = encoder.encode(std::u16string_view(&unit, 1)).size();
        ASSERT_EQ(cp936Width(unit), bytes) << "U+" << std::hex << unsigned(c);
        twoByte += bytes == 2;
    }
    // GBK's double-byte repertoire, so the table did not count everything as one.
    EXPECT_GT(twoByte, 21000u);
    EXPECT_EQ(cp936Length(u"中文 ABC，接收：4\r\n€"), encodeCp936(u"中文 ABC，接收：4\r\n€").size());
}

TEST(Cp936Decoder, HoldsALeadByteSplitAcrossCalls)
{
    Cp936Decoder decoder;
    EXPECT_EQ(decoder.decode("AB\xD6"), u"AB");
    EXPECT_TRUE(decoder.pending());
    EXPECT_EQ(decoder.decode("\xD0" "C"), u"中C");
    EXPECT_FALSE(decoder.pending());
}

TEST(Cp936Decoder, ResetDropsTheHeldLead)
{
    Cp936Decoder decoder;
    decoder.decode("\xD6");
    decoder.reset();
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(decoder.decode("A"), u"A");
}

TEST(Cp936Decoder, FlushReplacesTheHeldLead)
{
    Cp936Decoder decoder;
    decoder.decode("\xD6");
    EXPECT_EQ(decoder.flush(), u"\uFFFD");
    EXPECT_FALSE(decoder.pending());
    EXPECT_EQ(decoder.flush(), u"");
}

struct Invalid {
    std::string bytes;
    std::u16string expected;
};

class Cp936Decode : public ::testing::TestWithParam<Invalid> {};

TEST_P(Cp936Decode, InvalidByteBecomesReplacementAndTextGoesOn)
{
    EXPECT_EQ(decodeCp936(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Cp936Decode, ::testing::Values(
    Invalid{"\x81\x00\x41"s, u"\uFFFD\0A"s},
    Invalid{"\xFF" "AB", u"\uFFFDAB"},
    Invalid{"\xD6\x0A\xD6\xD0", u"\uFFFD\n中"},
    Invalid{"A\xD6", u"A\uFFFD"},                    // lead byte left at the end
    Invalid{"", u""}));

TEST(Cp936Decoder, SplitAnywhereGivesTheSameText)
{
    const std::string bytes = "A\xD6\xD0\xFF\x81\x00\xCE\xC4z"s;
    const std::u16string whole = decodeCp936(bytes);
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        Cp936Decoder decoder;
        std::u16string parts = decoder.decode(std::string_view(bytes).substr(0, cut));
        parts += decoder.decode(std::string_view(bytes).substr(cut));
        parts += decoder.flush();
        EXPECT_EQ(parts, whole) << "cut at " << cut;
    }
}

TEST(Cp936Decoder, LongInputIsDecodedWhole)
{
    std::string bytes;
    std::u16string expected;
    for (int i = 0; i < 3000; ++i) {
        bytes += "\xD6\xD0x";
        expected += u"中x";
    }
    EXPECT_EQ(decodeCp936(bytes), expected);
    EXPECT_EQ(encodeCp936(expected), bytes);
}

TEST(Cp936Decoder, DistinctObjectsOnDistinctThreads)
{
    std::vector<std::u16string> results(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < results.size(); ++t)
        threads.emplace_back([&results, t] {
            Cp936Decoder decoder;
            for (int i = 0; i < 500; ++i) {
                results[t] += decoder.decode("\xD6");
                results[t] += decoder.decode("\xD0");
            }
        });
    for (auto& thread : threads)
        thread.join();
    std::u16string expected;
    for (int i = 0; i < 500; ++i)
        expected += u"中";
    for (const auto& r : results)
        EXPECT_EQ(r, expected);
}

TEST(Cp936Decoder, MovedFromObjectLeavesTheMovedToWorking)
{
    Cp936Decoder first;
    first.decode("\xD6");
    Cp936Decoder second = std::move(first);
    EXPECT_TRUE(second.pending());
    EXPECT_EQ(second.decode("\xD0"), u"中");
}

} // namespace
} // namespace quillon
