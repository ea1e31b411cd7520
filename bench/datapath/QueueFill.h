#pragma once
// How full the port's input queue gets before the receive worker reads it,
// for a fast device: 100, 200, 300 and 400 kB/s (1 to 4 Mbaud at 10 bits a
// byte) in 64-byte pieces, as a USB adapter hands them on, with a second
// process keeping one core busy.
//
// Linux throttles a real adapter once its terminal's queue holds 3968 bytes,
// and an adapter without flow control then loses bytes in its own buffer. A
// pseudo-terminal's slave queue is the same 4095-byte line discipline buffer,
// but never throttled: what the worker's FIONREAD finds just before each
// read is how full a real adapter's queue would have got.

namespace quillon::bench {

// Streams `seconds` at each rate into a real main window of its own (receive
// file on, hex or text display), one rate after the other, and prints per
// rate the largest queue seen before a read, the receive worker's wake-ups a
// second and the process's CPU. `load`: a busy-looping child process runs
// throughout. 0 when every byte reached the counter and the receive file at
// every rate and no queue reached 3968.
int queueFill(int argc, char** argv, bool binary, int seconds, bool load);

}  // namespace quillon::bench
