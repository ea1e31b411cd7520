#pragma once
// A long session: the port opened and closed again and again while a device
// talks, the display switched, the receive area cleared, automatic resend on
// and the receive file open, to show that nothing leaks and nothing received
// is lost.

namespace quillon::bench {

// Runs the real main window on a pseudo-terminal for about `seconds`, one
// open and close cycle every 0.6 s (1000 in ten minutes), and prints RSS,
// descriptors and threads at the start, every minute and at the end, and the
// bytes the device wrote while the port was open against the receive counter
// and the receive file. With `atOnce` each close is followed by the next open
// in the same turn of the event loop, as a quick double click on the open
// button does. 0 when every byte arrived and nothing grew.
int endurance(int argc, char** argv, int seconds, bool atOnce);

}  // namespace quillon::bench
