#include "RecvPace.h"

#include <algorithm>

namespace quillon {
namespace {

using std::chrono::microseconds;

// Shorter sleeps are not worth a wake-up of their own: the worker then waits
// for input instead, which comes about as soon.
constexpr microseconds kShortestSleep{1000};

}  // namespace

RecvPaceStep recvPace(const RecvPaceInput& in) {
    RecvPaceStep step;
    // Nothing came since the last look (a quiet line, a slow device, or a
    // fast one that has not yet refilled the queue just emptied): the next
    // byte is taken as it comes.
    if (in.read == 0) return step;
    if (in.read >= kRecvThrottleMark) {
        step.wait = RecvWait::None;
        step.full = true;
        return step;
    }
    if (in.sinceLastRead > kRecvLongestRateSpan || in.sinceLastRead < kRecvShortestRateSpan) return step;
    step.rate = static_cast<std::int64_t>(in.read) * 1'000'000 / in.sinceLastRead.count();
    if (in.sinceFullRead < kRecvFloodPause) return step;
    // From the read, the time for the queue to fill to the planned mark at
    // the rate this read came in, or the faster one seen lately, less the
    // margin for a late wake-up.
    const std::int64_t rate = std::max(step.rate, in.recentRate);
    const microseconds fill{static_cast<std::int64_t>(kRecvQueuePlanned) * 1'000'000 / rate};
    const microseconds readBy = fill - kRecvLateWake;
    const bool tooFastForTheShow = in.showEvery > microseconds{0} && readBy < in.showEvery;
    const microseconds byQueue = readBy - in.sinceRead;
    const microseconds sleep = tooFastForTheShow ? byQueue : std::min(in.untilShow, byQueue);
    if (sleep < kShortestSleep) return step;
    step.wait = RecvWait::Sleep;
    // Rounded down: a sleep that ends late misses the show it was for, or
    // fills the queue beyond the plan.
    step.timeoutMs = static_cast<int>(sleep.count() / 1000);
    return step;
}

void RecvRateMemory::note(std::int64_t rate, Clock::time_point at) {
    if (rate <= 0) return;
    if (rate >= m_rate || at - m_at >= kRecvRateMemory) {
        m_rate = rate;
        m_at = at;
    } else if (rate * 4 >= m_rate * 3) {
        m_at = at;
    }
}

std::int64_t RecvRateMemory::fastest(Clock::time_point now) const {
    return m_rate > 0 && now - m_at < kRecvRateMemory ? m_rate : 0;
}

}  // namespace quillon
