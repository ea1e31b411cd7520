/*
 * Cuts a byte stream into frames at the end bytes, after a silence, or at kMaxFrame bytes. feed
 * collects reads in one frame under construction and may complete several per call; between reads,
 * idle ends that frame once deadline is reached, and flush ends it at once.
 */
#include "FrameCutter.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {

std::chrono::microseconds defaultSilence(std::uint32_t baud, double bitsPerByte) {
    constexpr std::chrono::microseconds kFloor{2000};
    if (baud == 0) return kFloor;
    // At 9600 baud and 10 bits per byte this rounds 3645.8 up to 3646 us; at 115200 it gives 304,
    // so the 2000 us floor applies.
    const double us = std::ceil(3.5 * bitsPerByte * 1e6 / static_cast<double>(baud));
    return std::max(kFloor, std::chrono::microseconds(static_cast<std::int64_t>(us)));
}

FrameCutter::FrameCutter(FrameRules rules) : m_rules(std::move(rules)) {}

void FrameCutter::setRules(FrameRules rules) { m_rules = std::move(rules); }

std::optional<std::chrono::steady_clock::time_point> FrameCutter::deadline() const {
    if (!pending() || m_rules.silence.count() <= 0) return std::nullopt;
    return m_lastAt + m_rules.silence;
}

void FrameCutter::endFrame(std::vector<Frame>& out, bool cut) {
    m_frame.cut = cut;
    out.push_back(std::move(m_frame));
    m_frame = Frame{};
}

void FrameCutter::feed(std::string_view bytes, std::chrono::steady_clock::time_point at,
                       std::chrono::system_clock::time_point wall, std::vector<Frame>& out) {
    if (bytes.empty()) return;
    // Must come before m_lastAt moves on: the gap is measured from the previous read, and these
    // bytes then open a new frame.
    if (pending() && m_rules.silence.count() > 0 && at - m_lastAt >= m_rules.silence) endFrame(out, false);
    m_lastAt = at;
    const std::string_view end = m_rules.endBytes;
    while (!bytes.empty()) {
        if (!pending()) {
            m_frame.firstAt = at;
            m_frame.firstWall = wall;
        }
        const std::size_t room = kMaxFrame - m_frame.bytes.size();
        std::size_t take = std::min(room, bytes.size());
        bool ended = false;
        if (!end.empty()) {
            // The end bytes can straddle the read and what is pending: look
            // for their last byte, then compare the whole suffix.
            const char last = end.back();
            for (std::size_t i = 0; i < take; ++i) {
                if (bytes[i] != last) continue;
                const std::size_t have = m_frame.bytes.size() + i + 1;
                if (have < end.size()) continue;
                // With end bytes CR LF, a pending CR and a read starting with LF, i is 0 and
                // fromPending is 1: the CR is compared in the pending bytes, the LF in the read.
                const std::size_t fromPending = end.size() > i + 1 ? end.size() - (i + 1) : 0;
                const bool match =
                    std::string_view(m_frame.bytes).substr(m_frame.bytes.size() - fromPending) ==
                        end.substr(0, fromPending) &&
                    bytes.substr(i + 1 - (end.size() - fromPending), end.size() - fromPending) ==
                        end.substr(fromPending);
                if (match) {
                    take = i + 1;
                    ended = true;
                    break;
                }
            }
        }
        m_frame.bytes.append(bytes.substr(0, take));
        bytes.remove_prefix(take);
        // End bytes that complete exactly at kMaxFrame take precedence, so that frame is not
        // marked cut.
        if (ended)
            endFrame(out, false);
        else if (m_frame.bytes.size() >= kMaxFrame)
            endFrame(out, true);
    }
}

void FrameCutter::idle(std::chrono::steady_clock::time_point now, std::vector<Frame>& out) {
    const auto due = deadline();
    if (due && now >= *due) endFrame(out, false);
}

void FrameCutter::flush(std::vector<Frame>& out) {
    if (pending()) endFrame(out, false);
}

}  // namespace quillon
