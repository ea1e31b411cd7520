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
    // A read made later than just before the coming turn goes with the one
    // after it.
    change.readBy = pace.turnAt - DisplayPace::kReadAhead;
    if (change.readBy <= now) change.readBy += DisplayPace::kInterval;
    return change;
}

DisplayTurn displayTurn(DisplayPace& pace, DisplayPace::Clock::time_point now) {
    DisplayTurn turn;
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
