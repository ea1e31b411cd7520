#pragma once
// How the receive worker waits for more input after a pass.
//
// The window shows what is read at most once an interval while a stream
// lasts (the window's display schedule decides; WorkerWindow::showRecv()
// tells the worker by when to read for its next show). Waking for every few
// bytes a steady device sends would cost a wake-up each and show nothing
// sooner, so after a read the worker sleeps until just before that show, as
// long as the port's input queue cannot fill meanwhile at the rate the read
// came in. A device that fills the queue quickly is read again at once, so a
// flood is taken as fast as it comes, and the port never waits for the window.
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

// Half the input queue Linux keeps for a terminal (4095 bytes): a device is
// read again before it can have filled more than this.
inline constexpr std::size_t kRecvQueueHalf = 2048;

RecvPaceStep recvPace(const RecvPaceInput& in);

}  // namespace quillon
