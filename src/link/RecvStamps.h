#pragma once
// Time stamps in the receive area ("显示时间戳"): the rule that puts
// "[HH:MM:SS.mmm] " in local time before each line, and the line state it
// keeps between appends.
//
// A line's stamp is the time its first byte was read from the port, not the
// time it was shown or ended: a line break only arms the stamp of the line
// after it, so a line that arrives in pieces keeps its first piece's time.
// CR LF, a lone CR and a lone LF end a line, as in the view; an empty line
// that a device sends gets a stamp too, its break being its first byte. The
// send worker's line break before a send (1057) ends a line like any other,
// but starts none: it was never read, and has no time.
//
// Hex display has no lines: a read that follows at least kHexQuiet of quiet
// (since the last read that was shown) starts a new line with its stamp, as
// does the first read and one that finds the area at the start of a line.
// With stamps on, a read shown the other way than the read before it (hex
// display switched on or off) starts a line too: hex byte text and text
// never share one, so neither runs on under the other's stamp. With stamps
// off the area has no lines to keep apart, and nothing is added to what
// the device sent.
// Below about 50 ms, quiet says little: a USB adapter hands on what it
// received once its latency timer runs out (16 ms by default on the common
// ones), and a network port adds its own delays.
//
// The state follows every append, stamps on or off, so that stamps switched
// on in the middle of a line start with the next one. Unticking stops new
// stamps; what is shown stays. The receive worker and the send worker both
// append through appendRecvAndCopy (RecvAppendCopy.h), which keeps this
// state under LinkState::m_recvOrder, so the two cannot interleave within it.
#include "WorkerWindow.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quillon {

// When a read was made: the monotonic time measures the quiet before it,
// the wall clock's time of the same moment is what its stamp shows.
struct RecvReadTime {
    std::chrono::steady_clock::time_point at{};
    std::chrono::system_clock::time_point wall{};

    static RecvReadTime now() { return {std::chrono::steady_clock::now(), std::chrono::system_clock::now()}; }
};

struct RecvLineState {
    // The next byte appended starts a line: the area is empty or ends with
    // a line break.
    bool lineStart = true;
    // The last byte appended was a CR: an LF now completes its line break.
    bool afterCR = false;
    // When the last read that was appended was made.
    std::optional<std::chrono::steady_clock::time_point> lastRead;
    // How the last read was appended (hex byte text or text); none before
    // the first.
    std::optional<RecvAppend> lastReadHow;
};

inline constexpr std::chrono::milliseconds kHexQuiet{50};

// "[HH:MM:SS.mmm] " for `wall` in local time, as TZ and the system's zone
// say (localtime_r).
std::string recvStampText(std::chrono::system_clock::time_point wall);

// Follows `text`, about to be appended as `how` (from a read made at `read`;
// none for the send worker's line break), in `state`, and returns what is to
// be appended in its place: `text` itself, or `stamped` filled with it and
// its stamps when `stamps` is on and a line starts in it.
std::string_view stampRecvText(RecvLineState& state, std::string_view text, RecvAppend how,
                               const RecvReadTime* read, bool stamps, std::string& stamped);

}  // namespace quillon
