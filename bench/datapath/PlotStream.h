#pragma once
// A device printing 8 numbers a line, 1,000 lines a second, as firmware that
// logs a control loop does, with the plot window open and following, or
// closed: what the process and the X server spend, and the memory.

namespace quillon::bench {

// `open`: the plot window is opened before the stream and follows it.
// 0 when every line's samples reached the plot (open) or every byte the
// counter (closed).
int plotStream(int argc, char** argv, bool open, int seconds);

}  // namespace quillon::bench
