#pragma once
// How long a lost network connection waits before the next attempt to make
// it again: 1 s after the loss, then 2, 4, 8 and at most 10 s between
// attempts. Soon enough for a server that was only restarted, and no more
// than one attempt every 10 s at a server that stays down.
#include <chrono>

namespace quillon {

inline constexpr std::chrono::milliseconds kLongestReconnect{10000};

// The wait before the next attempt, after `failed` attempts failed since
// the loss.
constexpr std::chrono::milliseconds reconnectDelay(int failed) {
    std::chrono::milliseconds delay{1000};
    for (int i = 0; i < failed && delay < kLongestReconnect; ++i) delay *= 2;
    return delay < kLongestReconnect ? delay : kLongestReconnect;
}

}  // namespace quillon
