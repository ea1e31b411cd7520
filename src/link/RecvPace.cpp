#include "RecvPace.h"

#include <algorithm>

namespace quillon {
namespace {

using std::chrono::microseconds;

// Shorter sleeps are not worth a wake-up of their own: the worker then waits
// for input instead, which comes about as soon.
constexpr microseconds kShortestSleep{1000};

int roundUpToMs(microseconds t) {
    return static_cast<int>((t.count() + 999) / 1000);
}

}  // namespace

RecvPaceStep recvPace(const RecvPaceInput& in) {
    RecvPaceStep step;
    step.showNow = in.held && in.sinceShown >= in.frame;
    const bool stillHeld = in.held && !step.showNow;
    // Until the next show may come: a frame after the last one.
    const microseconds untilShow = in.frame - (step.showNow ? microseconds{0} : std::min(in.sinceShown, in.frame));

    if (in.read == 0) {
        // Nothing came since the last look: a quiet line, a slow device, or
        // a fast one that has not yet refilled the queue just emptied.
        if (stillHeld && in.lastRead < kRecvQueueHalf) {
            step.wait = RecvWait::Sleep;
            step.timeoutMs = roundUpToMs(untilShow);
        } else {
            step.wait = RecvWait::Input;
            step.timeoutMs = stillHeld ? roundUpToMs(untilShow) : -1;
        }
        return step;
    }
    if (in.read >= kRecvQueueHalf) {
        // The queue fills fast: read on before it overflows.
        step.wait = RecvWait::None;
        return step;
    }
    // Time for the queue to fill to half at the rate this read came in.
    const microseconds fill{in.sinceLastRead.count() * static_cast<std::int64_t>(kRecvQueueHalf) /
                            static_cast<std::int64_t>(in.read)};
    const microseconds sleep = std::min(untilShow, fill);
    if (sleep < kShortestSleep) {
        step.wait = RecvWait::Input;
        step.timeoutMs = stillHeld ? roundUpToMs(untilShow) : -1;
        return step;
    }
    step.wait = RecvWait::Sleep;
    step.timeoutMs = roundUpToMs(sleep);
    return step;
}

}  // namespace quillon
