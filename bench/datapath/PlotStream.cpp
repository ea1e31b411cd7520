#include "PlotStream.h"

#include "BenchRig.h"
#include "CPlotDlg.h"
#include "CQuillonApp.h"
#include "CRecvView.h"
#include "PlotSamples.h"
#include "ProcessStats.h"
#include "RecvViewMenu.h"
#include "ThreadStats.h"

#include <QGuiApplication>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::bench {
namespace {

constexpr int kLinesPerSecond = 1000;
constexpr int kPeriodMs = 10;  // ten lines a write
constexpr int kSeries = 8;

// Line k: a sine, a ramp, noise and five more, as a loop's log prints them.
std::string line(long k) {
    const double t = k / double(kLinesPerSecond);
    std::string s;
    char buffer[48];
    for (int i = 0; i < kSeries; ++i) {
        const double v = i == 0 ? std::sin(t * 2) * 100
                         : i == 1 ? double(k % 1000)
                         : i == 2 ? double((k * 2654435761u) % 1024) / 10
                                  : std::sin(t * (i + 1)) * (i * 10) + i;
        std::snprintf(buffer, sizeof buffer, i == 0 ? "%.3f" : ",%.3f", v);
        s += buffer;
    }
    return s + "\r\n";
}

[[noreturn]] void writer(int master, int goFd, int seconds) {
    waitToGo(goFd);
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    long k = 0;
    const long periods = static_cast<long>(seconds) * 1000 / kPeriodMs;
    for (long p = 0; p < periods; ++p) {
        std::string piece;
        for (int i = 0; i < kLinesPerSecond * kPeriodMs / 1000; ++i) piece += line(k++);
        writeAllOrExit(master, piece);
        deadline.tv_nsec += kPeriodMs * 1'000'000L;
        while (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    ::_exit(0);
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

}  // namespace

int plotStream(int argc, char** argv, bool open, int seconds) {
    PtyPort port;
    HeldWriter held([&](int goFd) { writer(port.master(), goFd, seconds); });
    if (!held.ok()) return 1;

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    dlg->activateWindow();
    // As the receive area's item "绘图..." opens it.
    if (open) dlg->m_editRecv->OnCommand(RecvCommand::Plot);
    pump(500);

    const std::string loadBefore = loadAverage();
    const long rssBefore = rssKiB();
    const pid_t xServer = xServerPid();
    const double xBefore = xServer > 0 ? processCpuSeconds(xServer) : -1;
    const auto threadsBefore = threadUsage();
    const Usage before = processUsage();
    const auto start = std::chrono::steady_clock::now();
    if (!held.go()) return 1;
    pump(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage after = processUsage();
    const auto threadsAfter = threadUsage();
    const double xAfter = xServer > 0 ? processCpuSeconds(xServer) : -1;
    const long rssAfter = rssKiB();

    int status = 0;
    while (::waitpid(held.pid(), &status, WNOHANG) == 0) pump(20);
    const long lines = static_cast<long>(seconds) * kLinesPerSecond;
    CPlotDlg* plot = dlg->findChild<CPlotDlg*>();
    std::size_t samples = 0;
    for (int i = 0; i < 250; ++i) {
        pump(20);
        samples = 0;
        if (plot)
            for (const auto& s : plot->samples().series()) samples += s.samples.size();
        if (!open || samples >= static_cast<std::size_t>(lines * kSeries)) break;
    }

    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("plot %s: %d numbers a line, %d lines a second, platform %s, %.1f s\n", open ? "open" : "closed",
                kSeries, kLinesPerSecond, qPrintable(QGuiApplication::platformName()), wall);
    std::printf("  load average before %s, after %s\n", loadBefore.c_str(), loadAverage().c_str());
    std::printf("  CPU %.3f s for the process: %.2f %% of one core\n", cpu, 100 * cpu / wall);
    printThreadUsage(threadsBefore, threadsAfter, wall);
    if (xServer > 0)
        std::printf("  X server (Xvfb, pid %d): %.2f %% of one core\n", xServer, 100 * (xAfter - xBefore) / wall);
    else
        std::printf("  X server: none found for DISPLAY\n");
    std::printf("  memory: %ld KiB before the stream, %ld KiB after (+%ld KiB); peak %ld KiB\n", rssBefore, rssAfter,
                rssAfter - rssBefore, peakRssKiB());
    if (open) std::printf("  samples in the plot: %zu (expected %ld)\n", samples, lines * kSeries);
    const bool whole = !open || samples == static_cast<std::size_t>(lines * kSeries);
    return whole && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace quillon::bench
