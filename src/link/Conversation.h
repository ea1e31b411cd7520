#pragma once
// The conversation choices the workers share (the receive area's menu after
// its own items): sent messages shown in the receive area, received bytes cut
// into frames with their checksum verdicts and Modbus RTU meanings, and the
// automatic-reply rules with the replies that wait for their delay.
//
// Thread safety: the flags are atomics. The frame rules and reply rules are
// set whole by the window thread and copied by the receive worker when their
// version changes, under the settings' own lock. The waiting replies are
// pushed by the receive worker and taken by the send worker under the
// queue's own lock.
#include "decode/FrameCutter.h"
#include "decode/ReplyRules.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

struct ConversationRules {
    FrameRules frames;
    std::vector<ReplyRule> replies;
    // The checksum appended to each reply (a ChecksumKind, or -1 for none).
    std::int32_t replyCheck = -1;
};

class ConversationSettings {
public:
    void set(ConversationRules rules);
    // Copies the rules into `out` when they changed since `version`, which it
    // then updates; false and nothing copied otherwise. One atomic load when
    // nothing changed.
    bool changedSince(std::uint64_t& version, ConversationRules& out) const;

private:
    mutable std::mutex m_lock;
    ConversationRules m_rules;
    std::atomic<std::uint64_t> m_version{1};
};

class ReplyPost {
public:
    using Clock = std::chrono::steady_clock;

    // False when kMaxWaitingReplies wait: the reply is dropped.
    bool push(Clock::time_point due, std::string bytes);
    std::optional<std::string> popDue(Clock::time_point now);
    std::optional<Clock::time_point> nextDue() const;
    void clear();

private:
    mutable std::mutex m_lock;
    ReplyQueue m_queue;
};

struct ConversationState {
    // "显示发送": each message the send worker writes is shown on a line of
    // its own starting with "→ ".
    std::atomic<bool> m_bShowSent{false};
    // "按帧显示": received bytes are shown cut into frames, one a line, in hex.
    std::atomic<bool> m_bFrameDisplay{false};
    // List 1403: -1 for 无, else a ChecksumKind checked on each frame's line.
    std::atomic<std::int32_t> m_nFrameCheck{-1};
    // Box 1404 "解析 Modbus RTU".
    std::atomic<bool> m_bModbusDecode{false};
    // Box 1300 "启用自动应答".
    std::atomic<bool> m_bAutoReply{false};
    // Raised by the receive worker when a reply was dropped (64 waiting);
    // the window thread exchanges it for false when it says so.
    std::atomic<bool> m_bRepliesDropped{false};

    ConversationSettings m_rules;
    ReplyPost m_replies;
};

}  // namespace quillon
