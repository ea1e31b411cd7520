#include "RecvText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::string_literals;

// One read and what it must append, and the carry afterwards.
struct Read {
    std::string bytes;
    std::string appended;
    bool pendingAfter;
};

struct Sequence {
    const char* name;
    std::vector<Read> reads;
};

std::ostream& operator<<(std::ostream& os, const Sequence& s) { return os << s.name; }

class RenderRecvText : public ::testing::TestWithParam<Sequence> {};

TEST_P(RenderRecvText, AppendsWhatEachReadShows)
{
    LeadCarry carry;
    int index = 0;
    for (const Read& read : GetParam().reads) {
        EXPECT_EQ(renderRecvText(carry, read.bytes), read.appended) << "read " << index;
        EXPECT_EQ(carry.pending(), read.pendingAfter) << "read " << index;
        ++index;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, RenderRecvText, ::testing::Values(
    Sequence{"PlainLine", {{"OK\r\n", "OK\r\n", false}}},
    Sequence{"ControlBytes", {{"\x41\x09\x00\x7F\x42"s, "A\x08\x08\x08" "B", false}}},
    Sequence{"LoneCrAndLfUntranslated", {{"a\rb\nc", "a\rb\nc", false}}},
    Sequence{"LeadSplitAcrossReads", {{"\xD6", "", true}, {"\xD0", "\xD6\xD0", false}}},
    Sequence{"LeadHeldAfterText", {{"AB\xD6", "AB", true}, {"\xD0" "C", "\xD6\xD0" "C", false}}},
    Sequence{"ZeroTrailShownAsControlByte", {{"\x81\x00\x41"s, "\x81\x08\x41", false}}},
    Sequence{"ZeroTrailOfCarriedLead", {{"\xB0", "", true}, {"\x00\x41"s, "\xB0\x08\x41", false}}},
    Sequence{"TextAfterZeroTrailGoesOn", {{"\x81\x00" "A\xC4"s, "\x81\x08" "A", true},
                                          {"\xE3!", "\xC4\xE3!", false}}},
    Sequence{"ControlByteAsTrailKept", {{"\x81\x0A\x81\x7F", "\x81\x0A\x81\x7F", false}}},
    Sequence{"AnyHighByteIsALead", {{"\x80\xFF\xFF\x80", "\x80\xFF\xFF\x80", false}}},
    Sequence{"EmptyReadKeepsCarry", {{"\xD6", "", true}, {"", "", true}, {"\xD0", "\xD6\xD0", false}}},
    Sequence{"TwoLeadsInARow", {{"\xD6", "", true}, {"\xD0\xCE", "\xD6\xD0", true},
                                {"\xC4", "\xCE\xC4", false}}}));

TEST(RenderRecvTextCarry, HoldsTheLastLeadByte)
{
    LeadCarry carry;
    renderRecvText(carry, "x\xD6");
    EXPECT_TRUE(carry.pending());
    EXPECT_EQ(carry.lead(), 0xD6);
}

TEST(RenderRecvTextCarry, ClearedCarryIsNotPutInFront)
{
    // Opening the port clears the carry; a stale lead value must not show.
    LeadCarry carry;
    carry.held[0] = 0xD6;
    EXPECT_EQ(renderRecvText(carry, "A"), "A");
}

// 中文 in UTF-8, cut at every place: each read appends whole characters
// only, nothing is lost or doubled, and the text is the same bytes as code
// page 936's rendering of the same reads gives (the receive file does not
// depend on the encoding).
TEST(RenderRecvTextUtf8, ACharacterSplitAcrossReadsArrivesWhole)
{
    const std::string bytes = "\xE4\xB8\xAD\xE6\x96\x87";
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        LeadCarry carry;
        const std::string first = renderRecvText(carry, bytes.substr(0, cut), TextEncoding::Utf8);
        const std::string second = renderRecvText(carry, bytes.substr(cut), TextEncoding::Utf8);
        EXPECT_FALSE(carry.pending()) << "cut " << cut;
        EXPECT_EQ(first + second, bytes) << "cut " << cut;
        // Each append decodes on its own to whole characters.
        const std::u16string shown = decodeRecvText(first, TextEncoding::Utf8) + decodeRecvText(second, TextEncoding::Utf8);
        EXPECT_EQ(shown, u"中文") << "cut " << cut;
        EXPECT_EQ(first.size(), cut < 3 ? 0u : cut < 6 ? 3u : 6u) << "cut " << cut;
    }
    // One byte a read.
    LeadCarry carry;
    std::u16string shown;
    for (const char b : bytes)
        shown += decodeRecvText(renderRecvText(carry, std::string(1, b), TextEncoding::Utf8), TextEncoding::Utf8);
    EXPECT_EQ(shown, u"中文");
}

struct Shown {
    const char* name;
    std::vector<std::string> reads;
    std::u16string shown;   // what the appends show, one after another
};

std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << s.name; }

class ShownInUtf8 : public ::testing::TestWithParam<Shown> {};

TEST_P(ShownInUtf8, AsTheReadsFall)
{
    LeadCarry carry;
    std::u16string shown;
    for (const std::string& read : GetParam().reads)
        shown += decodeRecvText(renderRecvText(carry, read, TextEncoding::Utf8), TextEncoding::Utf8);
    EXPECT_EQ(shown, GetParam().shown);
}

// A byte that starts no character shows as that byte (a raw-byte
// character, U+F700 + byte) and never takes the byte after it.
INSTANTIATE_TEST_SUITE_P(Table, ShownInUtf8, ::testing::Values(
    Shown{"StrayLeadBeforeCrLf", {"A\xE4\r\nB"}, u"A\uF7E4\r\nB"},
    Shown{"StrayLeadEndsARead", {"A\xE4", "\r\nB"}, u"A\uF7E4\r\nB"},
    Shown{"TwoBytesOfThreeThenAscii", {"\xE4\xB8", "x"}, u"\uF7E4\uF7B8x"},
    Shown{"Ff", {"\xFF" "A"}, u"\uF7FF" "A"},
    Shown{"Emoji", {"\xF0\x9F", "\x98\x80"}, u"\U0001F600"},
    Shown{"OverlongSlash", {"\xC0\xAF"}, u"\uF7C0\uF7AF"},
    Shown{"Surrogate", {"\xED\xA0\x80"}, u"\uF7ED\uF7A0\uF780"},
    Shown{"BeyondU10FFFF", {"\xF4\x90\x80\x80"}, u"\uF7F4\uF790\uF780\uF780"},
    Shown{"ARawByteCharactersOwnCode", {"\xEF\x9C\x80"}, u"\uF7EF\uF79C\uF780"},
    Shown{"ControlBytesAsCodePage936Renders", {"\x01\xC3\x09"}, u"\b\uF7C3\t"},
    Shown{"LoneContinuation", {"\x80" "a"}, u"\uF780" "a"}));

// The encoding switched between reads: what the reads after it bring is
// decoded the new way, and what was held back still comes in front.
TEST(RenderRecvTextSwitch, GbkThenUtf8MidStream)
{
    LeadCarry carry;
    const std::string gbk = renderRecvText(carry, "\xD6\xD0\xD6", TextEncoding::Gbk);
    EXPECT_EQ(decodeRecvText(gbk, TextEncoding::Gbk), u"中");
    // The held D6 goes in front of the next read, which UTF-8 now decodes:
    // D6 D0 is no character there.
    const std::string utf8 = renderRecvText(carry, "\xD0\xE4\xB8\xAD", TextEncoding::Utf8);
    EXPECT_EQ(utf8, "\xD6\xD0\xE4\xB8\xAD");
    EXPECT_EQ(decodeRecvText(utf8, TextEncoding::Utf8), u"\uF7D6\uF7D0中");
    // And back: the start of a UTF-8 character held over goes in front of
    // the next read, as code page 936 renders it.
    EXPECT_TRUE(renderRecvText(carry, "\xE4\xB8", TextEncoding::Utf8).empty());
    EXPECT_EQ(renderRecvText(carry, "\xAD" "A", TextEncoding::Gbk), "\xE4\xB8\xAD" "A");
    EXPECT_FALSE(carry.pending());
}

TEST(DecodeRecvText, CodePage936ShowsAByteItDoesNotDecodeAsAReplacement)
{
    EXPECT_EQ(decodeRecvText("\x81\x08" "A", TextEncoding::Gbk), u"\uFFFD\bA");
    EXPECT_EQ(decodeRecvText("OK\r\n\xD6\xD0", TextEncoding::Gbk), u"OK\r\n中");
}

} // namespace
} // namespace quillon
