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
    if (in.sinceFullRead < kRecvFloodPause) return step;
    if (in.sinceLastRead > kRecvLongestRateSpan || in.sinceLastRead < kRecvShortestRateSpan) return step;
    // From the read, the time for the queue to fill to the planned mark at
    // the rate this read came in, less the margin for a late wake-up.
    const microseconds fill{in.sinceLastRead.count() * static_cast<std::int64_t>(kRecvQueuePlanned) /
                            static_cast<std::int64_t>(in.read)};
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

}  // namespace quillon
