#pragma once
// A look into where the receive worker's time goes between reads, for a
// bench that streams at a few megabaud: each pass's read and the wait it
// chose (with the rate a sleep was planned on), and how each sleep ended.
// Waits for input the bench sees through the port itself. The program sets
// none.
//
// Thread safety: called on the receive worker's thread, at every pass, while
// set in LinkState::m_recvPaceTrace; it does its own locking, and must
// outlive the window whose state it is set in (the worker may be in a call
// when the pointer is cleared).
#include "RecvPace.h"

#include <chrono>
#include <cstddef>

namespace quillon {

struct RecvPassTrace {
    std::chrono::steady_clock::time_point looked;   // just before the read
    std::chrono::steady_clock::time_point decided;  // the read's work done, the wait chosen
    RecvPaceInput pace;                             // pace.read: the bytes read
    RecvPaceStep step;
};

class RecvPaceTrace {
public:
    virtual ~RecvPaceTrace() = default;
    virtual void passed(const RecvPassTrace& pass) = 0;
    // A sleep (RecvWait::Sleep) ended: at its timeout, or woken (a stop, a
    // change of the link state).
    virtual void slept(std::chrono::steady_clock::time_point at, bool woken) = 0;
};

}  // namespace quillon
