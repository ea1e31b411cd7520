#pragma once
// When the window shows what the workers have read: the receive area, both
// counter fields and, with the area, its scroll bar. One rule for all of
// them, in the manner of a terminal emulator's buffered update.
//
// A device that talks steadily changes the window a hundred times a second
// and more, far more often than anyone can read, and every show costs the
// window a repaint of the rows, the counter and the bar, and under X a round
// trip to the server. So:
//  - the first change after a quiet spell is shown at once (the user typed a
//    command and waits for the reply);
//  - while changes keep coming, they are shown together, at most once every
//    `kInterval`, on the window's turn (a timer that runs only while there
//    is something to show);
//  - a turn that finds nothing new ends the spell: the timer stops, so an
//    idle window has no timer running, and the next change is shown at once.
// The last change of a stream is therefore shown within one interval of its
// arrival, by the turn that follows it. A flood is the exception: once more
// is waiting than the window appends quickly, it is shown at once
// (displayFull), so that no single show holds the window up for long.
//
// The workers read at their own pace and never wait for a show; what they
// read waits in the window's queue until the next one. The receive worker
// reads just before a show is due, so that what came meanwhile makes it
// (readBy): a steady device is then read once a show, and the worker and the
// window wake together once an interval. (A device too fast for its queue to
// hold an interval of it is read by the queue instead: RecvPace.h.)
//
// Not synchronised: DisplayScheduler guards it.
#include <chrono>

namespace quillon {

struct DisplayPace {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{40};
    // How long before a show the receive worker reads for it: a wake-up is
    // a little late at times, and a read must be queued before the turn.
    static constexpr std::chrono::milliseconds kReadAhead{3};

    // A turn is to come: a show posted to the window, or the timer running.
    bool turnComing = false;
    // Something changed since the last show.
    bool pending = false;
    // When the next turn comes (while turnComing).
    Clock::time_point turnAt{};
    // A show is posted ahead of the timer's turn (displayFull).
    bool earlyPosted = false;
};

struct DisplayChange {
    // Post a show to the window now: the first change after a quiet spell.
    bool showNow = false;
    // The latest a reader should look for more so that it is shown with the
    // next show it can still make.
    DisplayPace::Clock::time_point readBy{};
};

struct DisplayTurn {
    bool show = false;  // show everything changed, now
    // The timer is to fire next at `nextTurn`; false: it stops.
    bool again = false;
    DisplayPace::Clock::time_point nextTurn{};
};

// Something the window shows changed (any thread, under the scheduler's lock).
DisplayChange displayChanged(DisplayPace& pace, DisplayPace::Clock::time_point now);
// So much is waiting that it is to be shown now, not on the coming turn:
// true when a show is to be posted (one at a time).
bool displayFull(DisplayPace& pace);
// The window's turn: a posted show, or the timer (window thread).
DisplayTurn displayTurn(DisplayPace& pace, DisplayPace::Clock::time_point now);

}  // namespace quillon
