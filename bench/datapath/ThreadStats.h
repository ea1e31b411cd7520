#pragma once
// Where a process's CPU time and wake-ups go, thread by thread, read from
// /proc/self/task, and the CPU time of the X server the process draws on.
#include <cstdint>
#include <map>
#include <string>
#include <sys/types.h>

namespace quillon::bench {

struct ThreadUsage {
    std::string name;            // /proc/self/task/<tid>/comm
    double cpuSeconds = 0;       // utime + stime
    std::int64_t voluntary = 0;  // voluntary_ctxt_switches: the thread slept, then woke
    std::int64_t involuntary = 0;
    // Time it was ready to run but waited for a processor
    // (/proc/self/task/<tid>/schedstat); -1 when the kernel does not keep it.
    double runDelaySeconds = -1;
};

// By thread id; threads that have ended are gone from it (getrusage still
// counts them for the whole process).
std::map<pid_t, ThreadUsage> threadUsage();

// Prints, for each thread that ran between the two snapshots, its CPU % of
// one core and its wake-ups a second over `wallSeconds`.
void printThreadUsage(const std::map<pid_t, ThreadUsage>& before, const std::map<pid_t, ThreadUsage>& after,
                      double wallSeconds);

// The X server of $DISPLAY when it is an Xvfb on this machine (as xvfb-run
// starts it), found by its command line; -1 when there is none.
pid_t xServerPid();
// CPU time (user + system) of process `pid`, from /proc/<pid>/stat; -1 when
// it cannot be read.
double processCpuSeconds(pid_t pid);

}  // namespace quillon::bench
