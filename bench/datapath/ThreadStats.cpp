#include "ThreadStats.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

double clockTicks() {
    static const double ticks = static_cast<double>(::sysconf(_SC_CLK_TCK));
    return ticks;
}

// utime + stime of a /proc/.../stat line. The command name in parentheses
// may hold blanks, so the fields are counted from its closing parenthesis.
double statCpuSeconds(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) return -1;
    const auto close = line.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    // Fields 3 (state) to 13; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 13; ++i) fields >> field;
    unsigned long long utime = 0, stime = 0;
    fields >> utime >> stime;
    return static_cast<double>(utime + stime) / clockTicks();
}

std::int64_t statusValue(const std::string& text, const std::string& field) {
    const auto at = text.find(field);
    if (at == std::string::npos) return 0;
    return std::strtoll(text.c_str() + at + field.size(), nullptr, 10);
}

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

std::map<pid_t, ThreadUsage> threadUsage() {
    std::map<pid_t, ThreadUsage> threads;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const pid_t tid = static_cast<pid_t>(std::atol(entry.path().filename().c_str()));
        ThreadUsage usage;
        usage.name = readAll(entry.path() / "comm");
        while (!usage.name.empty() && usage.name.back() == '\n') usage.name.pop_back();
        usage.cpuSeconds = statCpuSeconds((entry.path() / "stat").string());
        const std::string status = readAll(entry.path() / "status");
        usage.voluntary = statusValue(status, "\nvoluntary_ctxt_switches:");
        usage.involuntary = statusValue(status, "\nnonvoluntary_ctxt_switches:");
        // Time on a processor, time waiting for one (ns), time slices.
        std::ifstream schedstat(entry.path() / "schedstat");
        unsigned long long onCpu = 0, waited = 0;
        if (schedstat >> onCpu >> waited) usage.runDelaySeconds = static_cast<double>(waited) / 1e9;
        threads[tid] = usage;
    }
    return threads;
}

void printThreadUsage(const std::map<pid_t, ThreadUsage>& before, const std::map<pid_t, ThreadUsage>& after,
                      double wallSeconds) {
    for (const auto& [tid, now] : after) {
        const auto was = before.find(tid);
        const ThreadUsage start = was == before.end() ? ThreadUsage{} : was->second;
        const std::int64_t woke = now.voluntary - start.voluntary;
        const double cpu = now.cpuSeconds - start.cpuSeconds;
        if (woke == 0 && cpu <= 0) continue;
        std::printf("    thread %-16s %6d: %6.2f %% CPU, %7.1f wake-ups a second%s\n", now.name.c_str(), tid,
                    100 * cpu / wallSeconds, static_cast<double>(woke) / wallSeconds,
                    was == before.end() ? " (started during the run)" : "");
    }
}

pid_t xServerPid() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return -1;
    // ":99" or ":99.0" or "host:99": the server's command line names ":99".
    std::string wanted = display;
    const auto colon = wanted.rfind(':');
    if (colon == std::string::npos) return -1;
    wanted = wanted.substr(colon);
    if (const auto dot = wanted.find('.'); dot != std::string::npos) wanted.resize(dot);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm = readAll(entry.path() / "comm");
        if (comm.rfind("Xvfb", 0) != 0) continue;
        const std::string cmdline = readAll(entry.path() / "cmdline");
        std::vector<std::string> args;
        std::size_t from = 0;
        while (from < cmdline.size()) {
            const auto end = cmdline.find('\0', from);
            args.push_back(cmdline.substr(from, end == std::string::npos ? std::string::npos : end - from));
            if (end == std::string::npos) break;
            from = end + 1;
        }
        for (const std::string& arg : args)
            if (arg == wanted) return static_cast<pid_t>(std::atol(name.c_str()));
    }
    return -1;
}

double processCpuSeconds(pid_t pid) {
    return statCpuSeconds("/proc/" + std::to_string(pid) + "/stat");
}

}  // namespace quillon::bench
