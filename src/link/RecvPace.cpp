#include "RecvPace.h"

#include <algorithm>
#include <cmath>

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
    if (in.sinceLastRead > kRecvLongestRateSpan) return step;
    // The stream's first moments, with no stream before it to go by.
    if (in.averageRate == 0 && in.heldRate == 0) return step;
    const std::int64_t ownRate =
        static_cast<std::int64_t>(in.read) * 1'000'000 / std::max<std::int64_t>(1, in.sinceLastRead.count());
    // A read a moment after the last: slept on only as a piece of a stream
    // measured over a while, and not one that speeds up.
    if (in.sinceLastRead < kRecvShortestRateSpan && (in.averageRate == 0 || ownRate >= 2 * in.averageRate))
        return step;
    // From the read, the time for the queue to fill to the planned mark at
    // the rate this read came in, or the stream's (now or at its fastest of
    // late) if faster, less the margin for a late wake-up.
    const std::int64_t rate = std::max({ownRate, in.averageRate, in.heldRate});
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
    step.rate = rate;
    return step;
}

void RecvRateAverage::add(std::size_t bytes, microseconds span) {
    const double seconds = std::chrono::duration<double>(span).count();
    const double hold = std::chrono::duration<double>(kRecvRateHold).count();
    if (seconds > hold) {
        m_fastestNow = m_fastestBefore = m_halfSeconds = 0;
    } else if ((m_halfSeconds += seconds) > hold / 2) {
        m_fastestBefore = m_fastestNow;
        m_fastestNow = m_halfSeconds = 0;
    }
    if (span > kRecvLongestRateSpan) {
        m_bytes = 0;
        m_seconds = 0;
    } else {
        const double kept = std::exp(-seconds / std::chrono::duration<double>(kRecvRateAverageSpan).count());
        m_bytes = m_bytes * kept + static_cast<double>(bytes);
        m_seconds = m_seconds * kept + seconds;
    }
    m_fastestNow = std::max(m_fastestNow, static_cast<double>(rate()));
}

std::int64_t RecvRateAverage::held() const {
    return static_cast<std::int64_t>(std::max(m_fastestNow, m_fastestBefore));
}

std::int64_t RecvRateAverage::rate() const {
    const double shortest = std::chrono::duration<double>(kRecvShortestAverage).count();
    return m_seconds >= shortest ? static_cast<std::int64_t>(m_bytes / m_seconds) : 0;
}

}  // namespace quillon
