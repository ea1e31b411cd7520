#include "RecvText.h"

#include <gtest/gtest.h>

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
        EXPECT_EQ(carry.pending, read.pendingAfter) << "read " << index;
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
    EXPECT_TRUE(carry.pending);
    EXPECT_EQ(carry.lead, 0xD6);
}

TEST(RenderRecvTextCarry, ClearedCarryIsNotPutInFront)
{
    // Opening the port clears `pending`; a stale lead value must not show.
    LeadCarry carry{false, 0xD6};
    EXPECT_EQ(renderRecvText(carry, "A"), "A");
}

} // namespace
} // namespace quillon
