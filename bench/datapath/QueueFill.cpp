#include "QueueFill.h"

#include "BenchRig.h"
#include "CHexEdit.h"
#include "CQuillonApp.h"
#include "FloodData.h"
#include "HexText.h"
#include "ProcessStats.h"
#include "Resource.h"
#include "SerialDevice.h"
#include "ThreadStats.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <deque>
#include <sched.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

// n_tty throttles a driver once fewer than 128 of its 4095 bytes are free.
constexpr int kThrottledAt = 3968;
constexpr std::size_t kPiece = 64;
constexpr long kRates[] = {100'000, 200'000, 300'000, 400'000};

// What the receive worker did through the port: a look at the queue (its
// count), or a wait for input begun or ended.
struct PortEvent {
    std::chrono::steady_clock::time_point at;
    enum Kind { Look, Wait, Woke } kind;
    int count;  // for Look
};

// The port as the window opened it, with each count the receive worker asks
// for (FIONREAD, just before its read of that many bytes) recorded, and the
// worker's last steps before the fullest look kept. Only the receive worker
// calls queued() and waits for input; the window thread reads the figures.
class QueueWatch final : public SerialDevice {
public:
    explicit QueueWatch(std::shared_ptr<SerialDevice> inner) : m_inner(std::move(inner)) {}

    std::atomic<int> peak{0};
    std::atomic<std::int64_t> reads{0}, atThrottle{0}, inputWaits{0};

    // Before the fullest look: the time since the look before it, and the
    // rate the read before it gave (its bytes over the time since the read
    // before that, as the worker reckons a rate), in bytes a millisecond.
    struct BeforePeak {
        std::int64_t gapUs = 0;
        double rate = 0;
        std::vector<PortEvent> steps;  // the last steps, the fullest look last
    };
    BeforePeak beforePeak() const {
        std::lock_guard lock(m_mutex);
        return m_beforePeak;
    }

    int queued(int& count) override {
        const int error = m_inner->queued(count);
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        const auto usSince = [&](const std::optional<std::chrono::steady_clock::time_point>& then) {
            return then ? std::chrono::duration_cast<std::chrono::microseconds>(now - *then).count() : 0;
        };
        const std::int64_t gapUs = usSince(m_lastLook);
        m_lastLook = now;
        if (error != 0) return error;
        note({now, PortEvent::Look, count});
        if (count <= 0) return error;
        reads.fetch_add(1, std::memory_order_relaxed);
        if (count >= kThrottledAt) atThrottle.fetch_add(1, std::memory_order_relaxed);
        if (count > peak.load(std::memory_order_relaxed)) {
            peak.store(count, std::memory_order_relaxed);
            m_beforePeak.gapUs = gapUs;
            m_beforePeak.rate =
                m_lastReadSpanUs > 0 ? 1000.0 * m_lastReadCount / static_cast<double>(m_lastReadSpanUs) : 0;
            m_beforePeak.steps.assign(m_recent.begin(), m_recent.end());
        }
        m_lastReadSpanUs = usSince(m_lastRead);
        m_lastRead = now;
        m_lastReadCount = count;
        return error;
    }
    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        inputWaits.fetch_add(1, std::memory_order_relaxed);
        {
            std::lock_guard lock(m_mutex);
            note({std::chrono::steady_clock::now(), PortEvent::Wait, 0});
        }
        const bool readable = m_inner->waitReadableOrWake(wake, timeoutMs);
        std::lock_guard lock(m_mutex);
        note({std::chrono::steady_clock::now(), PortEvent::Woke, 0});
        return readable;
    }

    int applySettings(const LineSettings& s) override { return m_inner->applySettings(s); }
    int readSettings(LineSettings& s) override { return m_inner->readSettings(s); }
    int setParityAfterDrain(std::uint8_t parity) override { return m_inner->setParityAfterDrain(parity); }
    ssize_t readQueued(void* buffer, std::size_t n) override { return m_inner->readQueued(buffer, n); }
    int writeAll(const void* buffer, std::size_t n, std::size_t& written) override {
        return m_inner->writeAll(buffer, n, written);
    }
    int drain() override { return m_inner->drain(); }
    int purgeInput() override { return m_inner->purgeInput(); }
    bool waitReadable(int timeoutMs) override { return m_inner->waitReadable(timeoutMs); }
    bool waitHangUp(WakeSignal& wake) override { return m_inner->waitHangUp(wake); }
    void markClosing() override { m_inner->markClosing(); }
    bool closing() const override { return m_inner->closing(); }
    int setModemLines(unsigned lines, bool on) override { return m_inner->setModemLines(lines, on); }
    int readModemLines(unsigned& lines) override { return m_inner->readModemLines(lines); }
    int setBreak(bool on) override { return m_inner->setBreak(on); }
    int waitModemLineChange(unsigned lines) override { return m_inner->waitModemLineChange(lines); }

private:
    void note(const PortEvent& event) {
        m_recent.push_back(event);
        if (m_recent.size() > 16) m_recent.pop_front();
    }

    const std::shared_ptr<SerialDevice> m_inner;
    mutable std::mutex m_mutex;
    std::deque<PortEvent> m_recent;
    BeforePeak m_beforePeak;
    // The last look, the last look that found bytes, their count and the
    // time since the look with bytes before.
    std::optional<std::chrono::steady_clock::time_point> m_lastLook, m_lastRead;
    int m_lastReadCount = 0;
    std::int64_t m_lastReadSpanUs = 0;
};

// A second process that keeps one core busy until it is killed, or until the
// bench goes away.
class BusyChild {
public:
    BusyChild() {
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            volatile std::uint64_t spins = 0;
            for (;;) spins = spins + 1;
        }
    }
    ~BusyChild() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
    BusyChild(const BusyChild&) = delete;
    BusyChild& operator=(const BusyChild&) = delete;
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

struct WriterReport {
    std::int64_t longestStallNs = -1;  // how far a piece fell behind its deadline at worst
    std::int64_t stalls = 0;           // pieces more than 1 ms late: the pace went on from there
    bool realTime = false;             // the writer ran ahead of every process (SCHED_FIFO)
};

std::size_t streamBytes(long rate, int seconds) {
    return static_cast<std::size_t>(rate) * static_cast<std::size_t>(seconds) / kPiece * kPiece;
}

// The device: one 64-byte piece at each deadline, piece k at k * 64 / rate
// seconds, absolute, so that a write a little late never shifts the pace.
// A real adapter keeps its pace however busy the processors are: its data
// comes in through interrupts and the driver's completions, ahead of every
// process. So the writer runs ahead of them too where it may (SCHED_FIFO:
// root, or a real-time limit). Held up all the same for more than a
// millisecond (a virtual machine's processor not run by its host, a write
// that waits because the port is not read), it goes on at its pace from
// there rather than write its backlog at once, a burst no adapter makes: the
// line was quiet for a moment. From the line discipline on, the pieces take
// the path an adapter's do (the tty buffer, pushed by a kernel worker).
// Reports its stalls.
[[noreturn]] void pieceWriter(int master, int goFd, int report, long rate, bool binary, int seconds) {
    WriterReport out;
    sched_param param{};
    param.sched_priority = 1;
    out.realTime = ::sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    waitToGo(goFd);
    FloodData data(binary);
    const auto monotonicNs = [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
    };
    std::int64_t startNs = monotonicNs();
    const std::size_t pieces = streamBytes(rate, seconds) / kPiece;
    out.longestStallNs = 0;
    for (std::size_t k = 0; k < pieces; ++k) {
        const std::int64_t dueNs = startNs + static_cast<std::int64_t>(k) * 1'000'000'000LL *
                                                 static_cast<std::int64_t>(kPiece) / rate;
        const timespec due{static_cast<time_t>(dueNs / 1'000'000'000LL), static_cast<long>(dueNs % 1'000'000'000LL)};
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
        }
        const std::int64_t lateNs = monotonicNs() - dueNs;
        out.longestStallNs = std::max(out.longestStallNs, lateNs);
        if (lateNs > 1'000'000) {
            ++out.stalls;
            startNs += lateNs;
        }
        writeAllOrExit(master, data.next(kPiece));
    }
    if (::write(report, &out, sizeof out) != sizeof out) ::_exit(3);
    ::_exit(0);
}

struct Stream {
    long rate;
    std::unique_ptr<PtyPort> port;
    std::unique_ptr<HeldWriter> writer;
    int report = -1;
};

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// One rate in a window of its own. False when a byte went missing.
bool runOne(Stream& stream, PrintingPrompter& prompter, bool binary, int seconds) {
    const auto dlg = openMainWindow(*stream.port);
    if (!dlg) return false;
    const std::string filePath = chooseReceiveFile(*dlg, prompter, "quillon-bench-queue");
    if (filePath.empty()) return false;
    if (binary) qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_HEX_DISPLAY))->click();
    dlg->activateWindow();
    dlg->m_editSend->setFocus();
    // The worker takes the port from the slot at each pass: from the next
    // pass on it reads through the watch.
    auto watch = std::make_shared<QueueWatch>(dlg->m_hComm.load());
    dlg->m_hComm.store(watch);
    dlg->m_wake.notify();
    pump(300);

    const std::size_t total = streamBytes(stream.rate, seconds);
    const auto [expectedHash, expectedSize] = expectedReceiveFile(total, binary);

    const auto threadsBefore = threadUsage();
    const Usage before = processUsage();
    const auto start = std::chrono::steady_clock::now();
    if (!stream.writer->go()) return false;
    pump(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage after = processUsage();
    const auto threadsAfter = threadUsage();

    int status = 0;
    while (::waitpid(stream.writer->pid(), &status, WNOHANG) == 0) pump(20);
    WriterReport written;
    if (::read(stream.report, &written, sizeof written) != sizeof written) written = {};
    std::pair<std::uint64_t, std::size_t> got;
    for (int i = 0; i < 250; ++i) {
        pump(20);
        got = fileContent(filePath);
        if (static_cast<std::size_t>(dlg->m_nRecvCount.load()) >= total && got.second >= expectedSize) break;
    }
    qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_RECV_FILE))->click();  // closes the file
    got = fileContent(filePath);
    std::filesystem::remove(filePath);

    double workerWakeUps = -1, workerCpu = -1, runDelayUs = -1;
    for (const auto& [tid, now] : threadsAfter) {
        const auto was = threadsBefore.find(tid);
        if (now.name != "recv-worker" || was == threadsBefore.end()) continue;
        const std::int64_t woke = now.voluntary - was->second.voluntary;
        workerWakeUps = static_cast<double>(woke) / wall;
        workerCpu = 100 * (now.cpuSeconds - was->second.cpuSeconds) / wall;
        if (now.runDelaySeconds >= 0 && woke > 0)
            runDelayUs = 1e6 * (now.runDelaySeconds - was->second.runDelaySeconds) / static_cast<double>(woke);
    }
    const QueueWatch::BeforePeak beforePeak = watch->beforePeak();
    const bool exact = static_cast<std::size_t>(dlg->m_nRecvCount.load()) == total && got.first == expectedHash &&
                       got.second == expectedSize && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const int peak = watch->peak.load();
    std::printf("  %6ld %9d%s %9lld %10.1f %8.2f %8.0f %8.1f %9.1f %7.1f %7.0f %9.2f %8.1f %6lld%s  %s\n",
                stream.rate / 1000, peak, peak >= kThrottledAt ? "!" : " ",
                static_cast<long long>(watch->atThrottle.load()), workerWakeUps, workerCpu, runDelayUs,
                static_cast<double>(watch->reads.load()) / wall, static_cast<double>(watch->inputWaits.load()) / wall,
                beforePeak.gapUs / 1e3, beforePeak.rate,
                100 * (after.cpuSeconds - before.cpuSeconds) / wall, written.longestStallNs / 1e6,
                static_cast<long long>(written.stalls), written.realTime ? "" : " (writer not real-time)",
                exact ? "every byte" : "BYTES MISSING");
    if (peak >= kThrottledAt && !beforePeak.steps.empty()) {
        // What the worker did up to the fullest look, in ms before it.
        std::printf("         before it (ms):");
        const auto last = beforePeak.steps.back().at;
        for (const PortEvent& e : beforePeak.steps) {
            const double ms = std::chrono::duration<double, std::milli>(e.at - last).count();
            if (e.kind == PortEvent::Look) std::printf(" %.1f look %d;", ms, e.count);
            else std::printf(" %.1f %s;", ms, e.kind == PortEvent::Wait ? "wait" : "woke");
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return exact && peak < kThrottledAt;
}

}  // namespace

int queueFill(int argc, char** argv, bool binary, int seconds, bool load) {
    // Every process is forked before the first thread starts.
    const std::string loadBefore = loadAverage();
    std::unique_ptr<BusyChild> busy;
    if (load) busy = std::make_unique<BusyChild>();
    std::vector<Stream> streams;
    for (const long rate : kRates) {
        Stream s;
        s.rate = rate;
        s.port = std::make_unique<PtyPort>();
        int report[2];
        if (::pipe(report) != 0) return 1;
        const int master = s.port->master();
        s.writer = std::make_unique<HeldWriter>(
            [&](int goFd) { pieceWriter(master, goFd, report[1], rate, binary, seconds); });
        ::close(report[1]);
        s.report = report[0];
        if (!s.writer->ok()) return 1;
        streams.push_back(std::move(s));
    }

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    std::printf("input queue before each read: %zu-byte pieces, %s display, receive file on, %d s a rate, platform %s\n",
                kPiece, binary ? "hex" : "text", seconds, qPrintable(QGuiApplication::platformName()));
    std::printf("  load average before: %s; %s\n", loadBefore.c_str(),
                busy ? ("a busy-looping child keeps a core busy (pid " + std::to_string(busy->pid()) + ")").c_str()
                     : "no load of its own");
    std::printf("  kB/s   largest reads>=%d recv-wake/s recv-CPU%% queued-us reads/s inputwait/s gap-ms seen-kB/s "
                "CPU%%proc stall-ms stalls\n",
                kThrottledAt);
    bool ok = true;
    for (Stream& s : streams) ok = runOne(s, prompter, binary, seconds) && ok;
    std::printf("  largest: the most FIONREAD found just before a read (! from %d, where a real adapter is throttled);\n"
                "  recv-wake/s: the receive worker's voluntary context switches; queued-us: its mean wait for a\n"
                "  processor per wake-up (schedstat run delay); inputwait/s: its waits for input;\n"
                "  gap-ms: time since the look before the fullest; seen-kB/s: the rate the read before it gave, which\n"
                "  the worker slept on; stall-ms, stalls: the writer's longest stall and its stalls over 1 ms, after\n"
                "  each of which it went on at its pace (its writes also wait while the port is not read)\n",
                kThrottledAt);
    std::printf("  load average after: %s\n", loadAverage().c_str());
    for (Stream& s : streams) ::close(s.report);
    return ok ? 0 : 1;
}

}  // namespace quillon::bench
