#pragma once
// The data path at a device's own pace: a device that talks steadily, as a
// logging device does for hours, rather than one that floods.

namespace quillon::bench {

struct Pace {
    long bytesPerSecond;
    int periodMs;  // one write every period
};

// Streams `seconds` of data at `pace` into the real main window with the
// receive file on, in text or hex display, and prints what the process, each
// of its threads and the X server spent on it. 0 when every byte reached the
// counter and the receive file.
int paced(int argc, char** argv, Pace pace, bool binary, int seconds);

}  // namespace quillon::bench
