// Automatic-reply rules: reading a match and a reply, the first enabled rule
// that matches winning, and the queue of waiting replies with its limit.
#include "ReplyRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillon {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct PatternCase {
    const char* text;
    bool valid;
    std::vector<int> bytes;  // -1 for "??"
};

// Whitespace may stand between pairs but not inside one, so "0 1" fails. An empty text is a valid
// pattern of no bytes.
TEST(BytePatternParse, ReadsPairsAndWildcards) {
    const PatternCase cases[] = {
        {"01 03 ?? ?? ?? ??", true, {0x01, 0x03, -1, -1, -1, -1}},
        {"0103????", true, {0x01, 0x03, -1, -1}},
        {"  ff\tA0 \n", true, {0xFF, 0xA0}},
        {"", true, {}},
        {"0", false, {}},
        {"01 3", false, {}},
        {"0G", false, {}},
        {"?1", false, {}},
        {"0 1", false, {}},
    };
    for (const PatternCase& c : cases) {
        const auto pattern = parseBytePattern(c.text);
        ASSERT_EQ(pattern.has_value(), c.valid) << c.text;
        if (!pattern) continue;
        std::vector<int> got;
        // `bytes` and `any` run in parallel. The cast matters: where char is signed, 0xFF would
        // read as -1 and pass for a wildcard.
        for (std::size_t i = 0; i < pattern->bytes.size(); ++i)
            got.push_back(pattern->any[i] ? -1 : static_cast<unsigned char>(pattern->bytes[i]));
        EXPECT_EQ(got, c.bytes) << c.text;
    }
    EXPECT_FALSE(parseHexBytes("01 ??"));
    // The length is given because the bytes include a NUL, where a plain literal would end.
    EXPECT_EQ(parseHexBytes("01 03 02 00 2a"), std::string("\x01\x03\x02\x00\x2A", 5));
}

// Both texts must parse, since the results are dereferenced without a check.
ReplyRule rule(bool enabled, const char* match, const char* reply) {
    return {enabled, *parseBytePattern(match), *parseHexBytes(reply), 0ms};
}

TEST(ReplyRuleMatch, FirstEnabledMatchingRuleWins) {
    const std::vector<ReplyRule> rules = {
        rule(false, "01 03", "AA"),              // disabled: never answers
        rule(true, "01 06 ?? ??", "BB"),
        rule(true, "01 03 ?? ?? 00 01", "CC"),
        rule(true, "01 ??", "DD"),
        rule(true, "", "EE"),                    // an empty match matches nothing
    };
    // Rule 0 is disabled and rule 1 differs in its second byte. Rule 2 agrees in all six of its
    // bytes, and the 84 0A after them does not hinder it: a match covers the start of the read,
    // not its whole length.
    const std::string read("\x01\x03\x00\x00\x00\x01\x84\x0A", 8);
    EXPECT_EQ(firstMatchingRule(rules, read), 2u);
    // The sixth byte is 02 here, so rule 2 fails and the broader rule 3 answers.
    EXPECT_EQ(firstMatchingRule(rules, std::string("\x01\x03\x00\x00\x00\x02", 6)), 3u);
    EXPECT_EQ(firstMatchingRule(rules, std::string("\x01\x06\x00\x01", 4)), 1u);
    // Shorter than the match: no match, though what is there agrees.
    EXPECT_EQ(firstMatchingRule(rules, std::string("\x01\x06\x00", 3)), 3u);
    EXPECT_EQ(firstMatchingRule(rules, std::string("\x01", 1)), std::nullopt);
    EXPECT_EQ(firstMatchingRule(rules, std::string("\x02\x03", 2)), std::nullopt);
    EXPECT_EQ(firstMatchingRule({}, read), std::nullopt);
}

TEST(ReplyQueue, GivesRepliesInDueOrderAndHoldsAtMost64) {
    ReplyQueue queue;
    const Clock::time_point t0{};
    EXPECT_TRUE(queue.push(t0 + 10ms, "late"));
    EXPECT_TRUE(queue.push(t0 + 2ms, "early"));
    // Replies due at the same time leave in the order they were pushed.
    EXPECT_TRUE(queue.push(t0 + 2ms, "early too"));
    EXPECT_EQ(queue.nextDue(), t0 + 2ms);
    EXPECT_EQ(queue.popDue(t0 + 1ms), std::nullopt);
    EXPECT_EQ(queue.popDue(t0 + 5ms), "early");
    EXPECT_EQ(queue.popDue(t0 + 5ms), "early too");
    EXPECT_EQ(queue.popDue(t0 + 5ms), std::nullopt);
    // A reply is due from its exact time on, not only after it.
    EXPECT_EQ(queue.popDue(t0 + 10ms), "late");
    EXPECT_EQ(queue.nextDue(), std::nullopt);

    for (std::size_t i = 0; i < kMaxWaitingReplies; ++i) EXPECT_TRUE(queue.push(t0, std::to_string(i)));
    // A full queue turns the new reply away and keeps the older ones: "0" is still first, and
    // taking it makes room for one more.
    EXPECT_FALSE(queue.push(t0, "one too many"));
    EXPECT_EQ(queue.size(), kMaxWaitingReplies);
    EXPECT_EQ(queue.popDue(t0), "0");
    EXPECT_TRUE(queue.push(t0, "room again"));
}

}  // namespace
}  // namespace quillon
