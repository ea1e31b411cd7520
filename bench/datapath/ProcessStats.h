#pragma once
// What the whole process has used: CPU time of all its threads, context
// switches, memory.
#include <cstdint>

namespace quillon::bench {

struct Usage {
    double cpuSeconds = 0;       // user + system, every thread
    std::int64_t voluntary = 0;  // a thread went to sleep: one wake-up each
    std::int64_t involuntary = 0;
};

Usage processUsage();
long rssKiB();
long peakRssKiB();

}  // namespace quillon::bench
