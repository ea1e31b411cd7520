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
//  - a faster one (about 770 kbaud and up) is read each time its queue would
//    be three quarters full, whenever the show: reading for each show as
//    well would cost a second wake-up an interval and show nothing sooner;
//  - the first read after a quiet spell, or of a device that speaks only now
//    and then, tells nothing of the rate, nor does a read made a moment
//    after the last, nor a smaller one soon after a full one (a flood that
//    paused because its sender or the CPU was busy elsewhere): the next is
//    waited for as input. (Slept on by such a "rate", the start of a fast
//    stream or a flood would be left unread until the show, more than the
//    queue takes at a few megabaud.)
//  - a read that found the queue full is followed by the next at once: more
//    may be waiting in the driver, at a rate the read cannot tell. So a
//    flood is taken as fast as it comes and the port never waits for the
//    window.
// Why the queue's limit matters: Linux keeps 4095 bytes for a terminal and
// throttles the driver once fewer than 128 are free. A USB adapter then stops
// fetching, and its own buffer of a few hundred bytes overflows within
// milliseconds at high rates when the line has no flow control. Three
// quarters leaves a wake-up about 9 ms of lateness at 1 Mbaud before that.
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
    // Until the worker should have read for the window's next show; 0 when
    // no show is coming.
    std::chrono::microseconds untilShow{0};
    // How often the window shows while a stream lasts; 0 when it shows each
    // read at once.
    std::chrono::microseconds showEvery{0};
    // Since a read last found the queue full (the worker's last read that
    // did); long past when none did.
    std::chrono::microseconds sinceFullRead = std::chrono::microseconds::max();
};

enum class RecvWait {
    None,   // take the next pass at once
    Sleep,  // wait for a wake-up only (a stop, a change of the link state), at most `timeoutMs`
    Input,  // wait for input or a wake-up (the idle limit at most)
};

struct RecvPaceStep {
    RecvWait wait = RecvWait::Input;
    int timeoutMs = -1;  // for Sleep
};

// The most the worker lets the input queue fill between reads.
inline constexpr std::size_t kRecvQueuePlanned = 3072;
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

// All Linux queues for a terminal.
inline constexpr std::size_t kRecvQueueFull = 4095;

RecvPaceStep recvPace(const RecvPaceInput& in);

}  // namespace quillon
