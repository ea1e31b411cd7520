#pragma once
// When the receive worker has the window show what it has read, and how it
// waits for more.
//
// Every request to the window thread wakes that thread, and every change of
// the receive area costs it a repaint. A device that talks steadily (115200
// baud is a few bytes every millisecond) would wake it for every read, far
// more often than a screen shows a new picture. So the worker keeps what it
// reads and has the window show it at most once a frame: the first read after
// a quiet spell at once, later ones when a frame has passed since the last
// show. Between shows it does not wake for every byte: it sleeps until the
// next show is due, as long as the port's input queue cannot fill meanwhile
// at the rate the last read came in. A device that fills the queue quickly
// is read again at once, so a flood is taken as fast as it comes.
//
// Nothing is lost or reordered by this: every read is counted, rendered and
// queued for the window in order when it is taken; only the window's showing
// of it waits, and never longer than a frame.
//
// The counter field costs the window more than a few new rows of text (its
// text is laid out anew for every change), and a number that changes sixty
// times a second cannot be read anyway. So while a stream lasts a show
// carries the counter at most once every `countEvery`; the first read after
// a quiet line and the show that follows the last read of a stream always
// carry it, so the counter is exact whenever the line is quiet.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillon {

struct RecvPaceInput {
    // The longest a read may wait to be shown; 0 shows every read at once.
    std::chrono::microseconds frame{0};
    // Something read (counted, or queued for the receive area) is not yet shown.
    bool held = false;
    // Since the last show; anything from a frame up when it was long ago.
    std::chrono::microseconds sinceShown{0};
    // Bytes this pass read; 0 when nothing was queued.
    std::size_t read = 0;
    // From the end of the work on the read before to this pass's read: the
    // time over which its bytes came in.
    std::chrono::microseconds sinceLastRead{0};
    // Bytes the read before this pass's read took.
    std::size_t lastRead = 0;
    // The worker last waited for input with nothing to show: the line was
    // quiet, and this pass's read is the first of a stream.
    bool afterQuiet = false;
    // A read was counted since the counter field was last shown.
    bool countBehind = false;
    // Since the counter field was last shown; anything from `countEvery` up
    // when it was long ago.
    std::chrono::microseconds sinceCountShown{0};
    // While a stream lasts, the counter field is shown at most this often;
    // 0 shows it with every show.
    std::chrono::microseconds countEvery{0};
};

enum class RecvWait {
    None,   // take the next pass at once
    Sleep,  // wait for a wake-up only (a stop, a change of the link state), at most `timeoutMs`
    Input,  // wait for input or a wake-up, at most `timeoutMs` (-1: the idle limit)
};

struct RecvPaceStep {
    bool showNow = false;
    RecvWait wait = RecvWait::Input;
    int timeoutMs = -1;
    bool withCount = false;  // the show carries the counter field
};

// Half the input queue Linux keeps for a terminal (4095 bytes): a device is
// read again before it can have filled more than this.
inline constexpr std::size_t kRecvQueueHalf = 2048;

RecvPaceStep recvPace(const RecvPaceInput& in);

}  // namespace quillon
