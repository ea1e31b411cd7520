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
    if (step.showNow)
        step.withCount = in.afterQuiet || in.read == 0 || in.sinceCountShown >= in.countEvery;
    if (!in.held && in.countBehind && in.read == 0) {
        // The stream has paused since a show that left the counter behind.
        step.showNow = true;
        step.withCount = true;
    }
    const bool stillHeld = in.held && !step.showNow;
    // Something is still to be shown, the text or the counter: the worker
    // looks again by the time the next show may come.
    const bool pending = stillHeld || (in.countBehind && !step.withCount);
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
            step.timeoutMs = pending ? roundUpToMs(untilShow) : -1;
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
        step.timeoutMs = pending ? roundUpToMs(untilShow) : -1;
        return step;
    }
    step.wait = RecvWait::Sleep;
    step.timeoutMs = roundUpToMs(sleep);
    return step;
}

}  // namespace quillon
