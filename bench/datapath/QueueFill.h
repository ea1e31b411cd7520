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

#include <vector>

namespace quillon::bench {

struct QueueOptions {
    int seconds = 20;
    bool binary = true;  // hex display, else text
    bool load = true;    // a busy-looping child process runs throughout
    std::vector<long> rates{100'000, 200'000, 300'000, 400'000};  // bytes a second
    int runs = 1;        // each rate this many times
    bool trace = false;  // the worker's steps before the fullest look of every row, not only of a throttled one
    bool realTimeReader = false;  // the receive worker made SCHED_FIFO, as a user may with chrt
};

// Streams `seconds` at each rate into a real main window of its own (receive
// file on, hex or text display), one rate after the other, and prints per
// rate the largest queue seen before a read, the receive worker's wake-ups a
// second and the process's CPU, and the worker's steps before the fullest
// look (its looks, sleeps with the rate each was planned on, waits and
// wake-ups, the writer's stalls). 0 when every byte reached the counter and
// the receive file at every rate and no queue reached 3968.
int queueFill(int argc, char** argv, const QueueOptions& options);

}  // namespace quillon::bench
