#include "ProcessStats.h"

#include <fstream>
#include <string>
#include <sys/resource.h>

namespace quillon::bench {
namespace {

long statusField(const std::string& path, const std::string& field) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(field.size()));
    return -1;
}

}  // namespace

Usage processUsage() {
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    Usage u;
    u.cpuSeconds = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
                   static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    u.voluntary = ru.ru_nvcsw;
    u.involuntary = ru.ru_nivcsw;
    return u;
}

long rssKiB() {
    return statusField("/proc/self/status", "VmRSS:");
}

long peakRssKiB() {
    return statusField("/proc/self/status", "VmHWM:");
}

}  // namespace quillon::bench
