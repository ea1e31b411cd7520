#pragma once
// How the receive worker waits for more input after a pass.
//
// The window shows what is read at most once an interval while a stream
// lasts (the window's display schedule decides; WorkerWindow::showRecv()
// tells the worker by when to read for its next show and how often it
// shows). Waking for every few bytes a steady device sends would cost a
// wake-up each and show nothing sooner, so after a read the worker sleeps,
// without looking at the port, for as long as the port's input queue can
// take what comes meanwhile at the rate the read came in:
//  - a device whose queue holds an interval of its input is read just before
//    each show, once a show;
//  - a faster one (about 660 kbaud and up) is read each time its queue would
//    be three quarters full, whenever the show: reading for each show as
//    well would cost a second wake-up an interval and show nothing sooner;
//  - the first read after a quiet spell, or of a device that speaks only now
//    and then, tells nothing of the rate, nor does a read made a moment
//    after the last, nor a smaller one soon after a full one (a flood that
//    paused because its sender or the CPU was busy elsewhere): the next is
//    waited for as input. (Slept on by such a "rate", the start of a fast
//    stream or a flood would be left unread until the show, more than the
//    queue takes at a few megabaud.) A read a moment after the last that is
//    in line with a stream measured over a while (less than twice its rate)
//    is that stream read piece by piece, and is slept on at the stream's
//    rate: a fast device handing on small pieces would otherwise be read
//    piece by piece for good, a wake-up for each.
//  - a read that found the queue full is followed by the next at once: more
//    may be waiting in the driver, at a rate the read cannot tell. So a
//    flood is taken as fast as it comes and the port never waits for the
//    window.
//  - a read slower than the stream over about the last tenth of a second is
//    slept on at the stream's rate (RecvRateAverage), and no slower than the
//    stream was at its fastest over the last few tenths (a pause of tens of
//    milliseconds, or a quiet spell of a few tenths, drags the average down
//    or starts it afresh): a device that paused (between its frames, or
//    while the processor it ran on, its writer or the kernel worker that
//    hands its bytes on was taken away) goes on at its own rate after the
//    pause, so the sleep must not grow with the pause. A device that slowed
//    down for good is slept on by its new rate a few tenths of a second
//    later.
//  - a stream measured over only a few milliseconds, with none faster within
//    the last few tenths, is not slept on: its first moments give no rate
//    (a piece the kernel worker has handed on only in part, the writer's
//    start) that holds for the tens of milliseconds a sleep on it lasts.
//    Its next bytes are waited for as input until it has been measured.
// Why the queue's limit matters: Linux keeps 4095 bytes for a terminal and
// throttles the driver once fewer than 128 are free, from 3968 queued. A USB
// adapter then stops fetching, and its own buffer of a few hundred bytes
// overflows within milliseconds at high rates when the line has no flow
// control: the bytes are lost without a trace, the count and the receive
// file agree with each other and not with the line. So "full" is that mark,
// not the queue's end: a read of 3968 bytes or more counts as full. And every
// sleep is planned against it: it ends, counted from the read, by the time
// the queue would hold three quarters of the mark at the rate the read came
// in (or the stream's, if faster), less the scheduler's margin (kRecvLateWake) for a wake-up that comes
// late; the time the worker spent on the read itself counts too. A quarter of
// the mark plus the margin is what a late wake-up then has before the
// throttle: 7.5 ms at 4 Mbaud, 15 ms at 1 Mbaud. A device so fast that the
// plan leaves less than a millisecond is never slept on: each read waits for
// input. Fewer wake-ups never buy a throttled queue.
//
// Nothing is held back by this: every read is counted, rendered and queued
// for the window when it is taken.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillon {

struct RecvPaceInput {
    // Bytes this pass read; 0 when nothing was queued.
    std::size_t read = 0;
    // From the end of the work on the read before to this pass's read: the
    // time over which its bytes came in.
    std::chrono::microseconds sinceLastRead{0};
    // From this pass's read to now: the work on it (a window thread far
    // behind can hold it up), while the queue fills again.
    std::chrono::microseconds sinceRead{0};
    // Until the worker should have read for the window's next show; 0 when
    // no show is coming.
    std::chrono::microseconds untilShow{0};
    // How often the window shows while a stream lasts; 0 when it shows each
    // read at once.
    std::chrono::microseconds showEvery{0};
    // Since a read last found the queue full (the worker's last read that
    // did); long past when none did.
    std::chrono::microseconds sinceFullRead = std::chrono::microseconds::max();
    // The stream's rate over about the last tenth of a second, this read
    // included (RecvRateAverage), in bytes a second; 0 when unknown.
    std::int64_t averageRate = 0;
    // The fastest that rate was over about the last kRecvRateHold, quiet
    // spells included (RecvRateAverage::held()); 0 when none was known.
    std::int64_t heldRate = 0;
};

enum class RecvWait {
    None,   // take the next pass at once
    Sleep,  // wait for a wake-up only (a stop, a change of the link state), at most `timeoutMs`
    Input,  // wait for input or a wake-up (the idle limit at most)
};

struct RecvPaceStep {
    RecvWait wait = RecvWait::Input;
    int timeoutMs = -1;  // for Sleep
    // The read counts as full: smaller reads soon after it are pauses of a
    // flood (kRecvFloodPause), not a rate.
    bool full = false;
    // For Sleep: the rate it was planned on, in bytes a second.
    std::int64_t rate = 0;
};

// Where Linux throttles the driver (fewer than 128 of a terminal's 4095
// bytes free): a read of this many or more counts as full.
inline constexpr std::size_t kRecvThrottleMark = 3968;
// The most the worker plans to let the input queue fill between reads: three
// quarters of the mark.
inline constexpr std::size_t kRecvQueuePlanned = kRecvThrottleMark * 3 / 4;
// How late a wake-up may come, taken off every sleep. A timer's wake-up on two
// cores that other processes keep busy waits for the task running there to
// reach the end of its slice: with one core kept busy, wake-ups every few
// milliseconds came more than 5 ms late a few times in ten seconds, up to
// 9 ms, on a virtual machine with two cores. The quarter of the mark above
// the plan is only 2.5 ms at 4 Mbaud, 400 bytes a millisecond; with 5 ms
// more a wake-up may be 7.5 ms late there (15 ms at 1 Mbaud), at the cost
// of sleeps of 2 ms instead of 7.
inline constexpr std::chrono::milliseconds kRecvLateWake{5};
// The spans over which the bytes of a read give a stream's rate. Longer: the
// line was quiet, or a steady stream (read at least once a show, 40 ms,
// late turns included) has stopped. Shorter: the read took a piece of a
// burst as the driver handed it on, a few bytes microseconds apart, which
// would pass for a slow device and be slept on while the burst fills the
// queue.
inline constexpr std::chrono::milliseconds kRecvLongestRateSpan{100};
inline constexpr std::chrono::milliseconds kRecvShortestRateSpan{1};

// How long after a full read a smaller one is taken for a pause of the flood.
inline constexpr std::chrono::milliseconds kRecvFloodPause{100};
// About how far back a stream's rate is averaged (RecvRateAverage), and how
// much of the stream the average must cover to be known.
inline constexpr std::chrono::milliseconds kRecvRateAverageSpan{100};
inline constexpr std::chrono::milliseconds kRecvShortestAverage{5};
// How long the fastest average is held (RecvRateAverage::held()): longer
// than the pauses a busy machine gives a stream (a writer or kernel worker
// not run for a tenth of a second), as short as lets a device that slowed
// down for good be slept on by its new rate soon.
inline constexpr std::chrono::milliseconds kRecvRateHold{300};

RecvPaceStep recvPace(const RecvPaceInput& in);

// A stream's rate over about the last tenth of a second: the bytes of its
// reads over the time they came in, each read weighed less the longer ago
// it was (by e^(-age / kRecvRateAverageSpan)), so every byte counts, those
// of a read a moment after the last as much as any. A pause of a moment or
// a backlog handed on at once moves it little. A read after a quiet line
// (a span beyond the longest rate span) starts it afresh, without itself:
// when its bytes came is not known.
class RecvRateAverage {
public:
    // A read of `bytes` (more than 0) that came in over `span`.
    void add(std::size_t bytes, std::chrono::microseconds span);
    // In bytes a second; 0 when unknown: the reads since the stream
    // started came in over less than kRecvShortestAverage.
    std::int64_t rate() const;
    // The fastest rate() was after a read within about the last
    // kRecvRateHold (between half of it and all of it), the spans of the
    // reads since counted, quiet ones too; 0 when none was known. A pause
    // or a quiet spell shorter than that leaves it as it was; a stream that
    // slowed for good has it follow within kRecvRateHold.
    std::int64_t held() const;

private:
    double m_bytes = 0;
    double m_seconds = 0;
    // The fastest rate() after a read in the current half of the hold, and
    // in the half before it; how long the current half has lasted.
    double m_fastestNow = 0;
    double m_fastestBefore = 0;
    double m_halfSeconds = 0;
};

}  // namespace quillon
