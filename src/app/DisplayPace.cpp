#include "DisplayPace.h"

namespace quillon {

DisplayChange displayChanged(DisplayPace& pace, DisplayPace::Clock::time_point now) {
    DisplayChange change;
    pace.pending = true;
    if (!pace.turnComing) {
        // A quiet spell: shown at once, and the next turn an interval on.
        pace.turnComing = true;
        pace.turnAt = now + DisplayPace::kInterval;
        change.showNow = true;
    }
    // A read made within the read-ahead of the coming turn is the read for
    // it: the reader's next is for the turn after. (Told to read again a
    // moment later, it would find nothing yet and wake once more for input.)
    change.readBy = pace.turnAt - DisplayPace::kReadAhead;
    if (change.readBy <= now + DisplayPace::kReadAhead) change.readBy += DisplayPace::kInterval;
    return change;
}

bool displayFull(DisplayPace& pace) {
    pace.pending = true;
    if (pace.earlyPosted || !pace.turnComing) return false;  // a show is posted already
    pace.earlyPosted = true;
    return true;
}

DisplayTurn displayTurn(DisplayPace& pace, DisplayPace::Clock::time_point now) {
    DisplayTurn turn;
    pace.earlyPosted = false;
    if (!pace.pending) {
        pace.turnComing = false;
        return turn;
    }
    pace.pending = false;
    pace.turnComing = true;
    // From this show, however late the turn came: never two within an
    // interval.
    pace.turnAt = now + DisplayPace::kInterval;
    turn.show = true;
    turn.again = true;
    turn.nextTurn = pace.turnAt;
    return turn;
}

}  // namespace quillon
