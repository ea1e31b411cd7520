#pragma once
// Automatic replies ("自动应答..."): which rule answers a received frame or
// line, and the replies waiting for their delay.
//
// A match is hex bytes with "??" for any byte ("01 03 ?? ?? ?? ??"); it
// matches a frame that starts with it, so a rule can leave out a request's
// CRC or a line's break. Only received data is matched: the owner never
// offers a reply (or anything sent) to the rules. The first enabled rule
// that matches answers, so one frame gets at most one reply.
//
// Replies wait in a queue ordered by when they are due; at most
// kMaxWaitingReplies wait, and one beyond is refused so the owner can say
// that replies are being dropped.
//
// One owner thread; no shared state.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

struct BytePattern {
    std::string bytes;
    // One flag a byte: true where the match has "??".
    std::vector<bool> any;

    bool empty() const { return bytes.empty(); }
    bool matches(std::string_view frame) const;
};

// Reads "01 03 ?? ??": pairs of hex digits or "??", blanks between pairs
// optional. Nothing for anything else (a lone digit, another character).
std::optional<BytePattern> parseBytePattern(std::string_view text);
// Reads hex bytes ("06 00 01"), blanks between pairs optional; nothing for
// anything else.
std::optional<std::string> parseHexBytes(std::string_view text);

struct ReplyRule {
    bool enabled = false;
    BytePattern match;
    std::string reply;
    std::chrono::milliseconds delay{0};
};

// The first enabled rule with a match that `received` starts with, or none.
// A rule with an empty match matches nothing.
std::optional<std::size_t> firstMatchingRule(const std::vector<ReplyRule>& rules, std::string_view received);

inline constexpr std::size_t kMaxWaitingReplies = 64;

class ReplyQueue {
public:
    using Clock = std::chrono::steady_clock;

    // False, and nothing queued, when kMaxWaitingReplies already wait.
    bool push(Clock::time_point due, std::string bytes);
    // The earliest reply due at `now` or before, in the order they are due
    // (the order pushed among equal times).
    std::optional<std::string> popDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;
    std::size_t size() const { return m_waiting.size(); }
    void clear() { m_waiting.clear(); }

private:
    struct Waiting {
        Clock::time_point due;
        std::string bytes;
    };
    // Sorted by due time; 64 entries at most, so an insertion is cheap.
    std::vector<Waiting> m_waiting;
};

}  // namespace quillon
