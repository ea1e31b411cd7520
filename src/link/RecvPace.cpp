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
    if (in.read >= kRecvQueueFull) {
        step.wait = RecvWait::None;
        return step;
    }
    if (in.sinceFullRead < kRecvFloodPause) return step;
    if (in.sinceLastRead > kRecvLongestRateSpan || in.sinceLastRead < kRecvShortestRateSpan) return step;
    // Time for the queue to fill to the planned mark at the rate this read
    // came in.
    const microseconds fill{in.sinceLastRead.count() * static_cast<std::int64_t>(kRecvQueuePlanned) /
                            static_cast<std::int64_t>(in.read)};
    const bool tooFastForTheShow = in.showEvery > microseconds{0} && fill < in.showEvery;
    const microseconds sleep = tooFastForTheShow ? fill : std::min(in.untilShow, fill);
    if (sleep < kShortestSleep) return step;
    step.wait = RecvWait::Sleep;
    // Rounded down: a sleep that ends late misses the show it was for.
    step.timeoutMs = static_cast<int>(sleep.count() / 1000);
    return step;
}

}  // namespace quillon
