#include "ReplyRules.h"

#include <algorithm>

namespace quillon {
namespace {

int digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Reads pairs; `wildcards` allows "??".
std::optional<BytePattern> readPairs(std::string_view text, bool wildcards) {
    BytePattern pattern;
    std::size_t i = 0;
    // Blanks are skipped only before a pair: "0103" reads as two bytes, while "0 1" fails. Empty
    // text gives an empty pattern, not a failure.
    while (true) {
        while (i < text.size() && blank(text[i])) ++i;
        if (i == text.size()) break;
        if (i + 1 >= text.size()) return std::nullopt;
        const char high = text[i], low = text[i + 1];
        if (wildcards && high == '?' && low == '?') {
            // The filler byte keeps bytes and any the same length, which matches relies on.
            pattern.bytes.push_back('\0');
            pattern.any.push_back(true);
        } else {
            const int h = digit(high), l = digit(low);
            if (h < 0 || l < 0) return std::nullopt;
            pattern.bytes.push_back(static_cast<char>(h * 16 + l));
            pattern.any.push_back(false);
        }
        i += 2;
    }
    return pattern;
}

}  // namespace

bool BytePattern::matches(std::string_view frame) const {
    if (bytes.empty() || frame.size() < bytes.size()) return false;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!any[i] && frame[i] != bytes[i]) return false;
    return true;
}

std::optional<BytePattern> parseBytePattern(std::string_view text) { return readPairs(text, true); }

std::optional<std::string> parseHexBytes(std::string_view text) {
    auto pattern = readPairs(text, false);
    if (!pattern) return std::nullopt;
    return std::move(pattern->bytes);
}

std::optional<std::size_t> firstMatchingRule(const std::vector<ReplyRule>& rules, std::string_view received) {
    for (std::size_t i = 0; i < rules.size(); ++i)
        if (rules[i].enabled && rules[i].match.matches(received)) return i;
    return std::nullopt;
}

bool ReplyQueue::push(Clock::time_point due, std::string bytes) {
    if (m_waiting.size() >= kMaxWaitingReplies) return false;
    // upper_bound places a reply after those with the same time: with 10, 20, 20, 30 waiting, a
    // new 20 goes just before 30.
    const auto place = std::upper_bound(m_waiting.begin(), m_waiting.end(), due,
                                        [](Clock::time_point t, const Waiting& w) { return t < w.due; });
    m_waiting.insert(place, Waiting{due, std::move(bytes)});
    return true;
}

std::optional<std::string> ReplyQueue::popDue(Clock::time_point now) {
    // Gives one reply a call, so several that are due take repeated calls until nothing comes
    // back.
    if (m_waiting.empty() || m_waiting.front().due > now) return std::nullopt;
    std::string bytes = std::move(m_waiting.front().bytes);
    m_waiting.erase(m_waiting.begin());
    return bytes;
}

std::optional<ReplyQueue::Clock::time_point> ReplyQueue::nextDue() const {
    if (m_waiting.empty()) return std::nullopt;
    return m_waiting.front().due;
}

}  // namespace quillon
