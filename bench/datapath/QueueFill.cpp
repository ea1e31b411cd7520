#include "QueueFill.h"

#include "BenchRig.h"
#include "CHexEdit.h"
#include "CQuillonApp.h"
#include "FloodData.h"
#include "HexText.h"
#include "ProcessStats.h"
#include "RecvPaceTrace.h"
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
#include <new>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

// n_tty throttles a driver once fewer than 128 of its 4095 bytes are free.
constexpr int kThrottledAt = 3968;
constexpr std::size_t kPiece = 64;

// What the writer has done so far, in memory it shares with the bench
// (mapped before the fork): the bytes its writes have handed to the
// master, and its last stall. Bytes written and not yet read that FIONREAD
// does not count are still in the tty buffer, for the kernel worker to move
// into the queue.
struct WriterShared {
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::int64_t> stalls{0};
    std::atomic<std::int64_t> lastStallNs{0};     // how far its piece fell behind
    std::atomic<std::int64_t> lastStallEndNs{0};  // CLOCK_MONOTONIC, when it went on
};

// What the receive worker did: a look at the queue (its count), a pass's
// decision after its read (RecvPaceTrace), the end of a sleep, or a wait for
// input begun or ended.
struct WorkerEvent {
    std::chrono::steady_clock::time_point at;
    enum Kind { Look, Pass, Slept, Wait, Woke, WriterStall } kind;
    int count = 0;       // Look: the count
    // Look: written and not yet read, FIONREAD's count among them; the rest
    // is still in the tty buffer. WriterStall: how long it stalled.
    std::int64_t unread = 0;
    std::int64_t stallNs = 0;
    RecvPassTrace pass;  // Pass
    bool woken = false;  // Slept: by a wake-up rather than its timeout
    std::chrono::steady_clock::time_point sleepEnd;  // Slept: when the sleep was planned to end
};

// The receive worker's steps, from the port it reads through (QueueWatch)
// and from its own trace (each pass and sleep), with the steps up to the
// fullest look kept. Set in the window's state, it must outlive the window:
// create it before.
class WorkerLog final : public RecvPaceTrace {
public:
    WorkerLog(const WriterShared& writer, long rate) : m_writer(writer), m_rate(rate) {}

    std::atomic<int> peak{0};
    std::atomic<std::int64_t> reads{0}, atThrottle{0}, inputWaits{0}, sleeps{0}, lateSleeps{0};
    // Sleeps planned on a rate below three quarters of the writer's: the
    // plan's fault, not the scheduler's; and the longest of them.
    std::atomic<std::int64_t> lowPlans{0}, longestLowPlanMs{0};

    struct BeforePeak {
        std::int64_t gapUs = 0;  // since the look before the fullest
        std::vector<WorkerEvent> steps;  // the last steps, the fullest look last
    };
    BeforePeak beforePeak() const {
        std::lock_guard lock(m_mutex);
        return m_beforePeak;
    }

    void look(int count) {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        const std::int64_t gapUs =
            m_lastLook ? std::chrono::duration_cast<std::chrono::microseconds>(now - *m_lastLook).count() : 0;
        m_lastLook = now;
        const std::int64_t stalls = m_writer.stalls.load();
        if (stalls != m_writerStalls) {
            m_writerStalls = stalls;
            WorkerEvent stall;
            stall.at = std::chrono::steady_clock::time_point(std::chrono::nanoseconds(m_writer.lastStallEndNs.load()));
            stall.kind = WorkerEvent::WriterStall;
            stall.stallNs = m_writer.lastStallNs.load();
            note(stall);
        }
        WorkerEvent e;
        e.at = now;
        e.kind = WorkerEvent::Look;
        e.count = count;
        e.unread = static_cast<std::int64_t>(m_writer.written.load()) - m_readSoFar;
        note(e);
        if (count <= 0) return;
        m_readSoFar += count;
        reads.fetch_add(1, std::memory_order_relaxed);
        if (count >= kThrottledAt) atThrottle.fetch_add(1, std::memory_order_relaxed);
        if (count > peak.load(std::memory_order_relaxed)) {
            peak.store(count, std::memory_order_relaxed);
            m_beforePeak.gapUs = gapUs;
            m_beforePeak.steps.assign(m_recent.begin(), m_recent.end());
        }
    }
    void inputWait(bool begun) {
        if (begun) inputWaits.fetch_add(1, std::memory_order_relaxed);
        WorkerEvent e;
        e.at = std::chrono::steady_clock::now();
        e.kind = begun ? WorkerEvent::Wait : WorkerEvent::Woke;
        std::lock_guard lock(m_mutex);
        note(e);
    }
    void passed(const RecvPassTrace& pass) override {
        WorkerEvent e;
        e.at = pass.decided;
        e.kind = WorkerEvent::Pass;
        e.pass = pass;
        std::lock_guard lock(m_mutex);
        if (pass.step.wait == RecvWait::Sleep) {
            sleeps.fetch_add(1, std::memory_order_relaxed);
            if (pass.step.rate * 4 < m_rate * 3) {
                lowPlans.fetch_add(1, std::memory_order_relaxed);
                if (pass.step.timeoutMs > longestLowPlanMs.load(std::memory_order_relaxed))
                    longestLowPlanMs.store(pass.step.timeoutMs, std::memory_order_relaxed);
            }
            m_sleepEnd = pass.decided + std::chrono::milliseconds(pass.step.timeoutMs);
        }
        note(e);
    }
    void slept(std::chrono::steady_clock::time_point at, bool woken) override {
        WorkerEvent e;
        e.at = at;
        e.kind = WorkerEvent::Slept;
        e.woken = woken;
        std::lock_guard lock(m_mutex);
        e.sleepEnd = m_sleepEnd;
        if (at - m_sleepEnd > std::chrono::milliseconds(2)) lateSleeps.fetch_add(1, std::memory_order_relaxed);
        note(e);
    }

private:
    void note(const WorkerEvent& event) {
        m_recent.push_back(event);
        if (m_recent.size() > 40) m_recent.pop_front();
    }

    const WriterShared& m_writer;
    const long m_rate;
    std::int64_t m_readSoFar = 0;
    std::int64_t m_writerStalls = 0;
    mutable std::mutex m_mutex;
    std::deque<WorkerEvent> m_recent;
    BeforePeak m_beforePeak;
    std::optional<std::chrono::steady_clock::time_point> m_lastLook;
    std::chrono::steady_clock::time_point m_sleepEnd{};
};

// The port as the window opened it, with each count the receive worker asks
// for (FIONREAD, just before its read of that many bytes) and each of its
// waits for input told to the log. Only the receive worker calls queued()
// and waits for input.
class QueueWatch final : public SerialDevice {
public:
    QueueWatch(std::shared_ptr<SerialDevice> inner, WorkerLog& log) : m_inner(std::move(inner)), m_log(log) {}

    int queued(int& count) override {
        const int error = m_inner->queued(count);
        if (error == 0) m_log.look(count);
        return error;
    }
    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        m_log.inputWait(true);
        const bool readable = m_inner->waitReadableOrWake(wake, timeoutMs);
        m_log.inputWait(false);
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
    const std::shared_ptr<SerialDevice> m_inner;
    WorkerLog& m_log;
};

// The worker's steps up to the fullest look, in ms before it: its looks
// (with their counts), each pass's read and the wait chosen (a sleep with
// the rate it was planned on: the larger of the read's own rate, its bytes
// over the time since the read before, and the stream's average), the end
// of each sleep (and how late it came), its waits for input and wake-ups.
void printBeforePeak(const WorkerLog::BeforePeak& before) {
    if (before.steps.empty()) return;
    const auto last = before.steps.back().at;
    std::vector<WorkerEvent> steps = before.steps;
    std::stable_sort(steps.begin(), steps.end(), [](const WorkerEvent& a, const WorkerEvent& b) { return a.at < b.at; });
    const auto ms = [&](std::chrono::steady_clock::time_point t) {
        return std::chrono::duration<double, std::milli>(t - last).count();
    };
    std::printf("         trace before the fullest look (ms before it):\n");
    for (const WorkerEvent& e : steps) {
        std::printf("           %8.2f ", ms(e.at));
        switch (e.kind) {
        case WorkerEvent::Look:
            std::printf("look %d (unread %lld: %lld still in the tty buffer)\n", e.count,
                        static_cast<long long>(e.unread), static_cast<long long>(e.unread - e.count));
            break;
        case WorkerEvent::WriterStall:
            std::printf("the writer went on after a stall of %.2f ms\n", static_cast<double>(e.stallNs) / 1e6);
            break;
        case WorkerEvent::Pass: {
            const RecvPaceInput& in = e.pass.pace;
            const double own = in.sinceLastRead.count() > 0
                                   ? static_cast<double>(in.read) * 1000.0 / static_cast<double>(in.sinceLastRead.count())
                                   : 0;
            std::printf("read %zu over %.2f ms (%.0f kB/s; stream %lld, fastest of late %lld kB/s), work %.2f ms: ",
                        in.read, static_cast<double>(in.sinceLastRead.count()) / 1e3, own,
                        static_cast<long long>(in.averageRate / 1000), static_cast<long long>(in.heldRate / 1000),
                        static_cast<double>(in.sinceRead.count()) / 1e3);
            switch (e.pass.step.wait) {
            case RecvWait::None: std::printf("full, read again\n"); break;
            case RecvWait::Input: std::printf("wait for input\n"); break;
            case RecvWait::Sleep:
                std::printf("sleep %d ms planned on %lld kB/s\n", e.pass.step.timeoutMs,
                            static_cast<long long>(e.pass.step.rate / 1000));
                break;
            }
            break;
        }
        case WorkerEvent::Slept:
            std::printf("slept%s, %.2f ms after its end\n", e.woken ? " (woken)" : "",
                        std::chrono::duration<double, std::milli>(e.at - e.sleepEnd).count());
            break;
        case WorkerEvent::Wait: std::printf("wait for input\n"); break;
        case WorkerEvent::Woke: std::printf("input woke it\n"); break;
        }
    }
}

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
[[noreturn]] void pieceWriter(int master, int goFd, int report, WriterShared& shared, long rate, bool binary,
                              int seconds) {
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
            shared.lastStallNs.store(lateNs);
            shared.lastStallEndNs.store(dueNs + lateNs);
            shared.stalls.fetch_add(1);
        }
        writeAllOrExit(master, data.next(kPiece));
        shared.written.fetch_add(kPiece);
    }
    if (::write(report, &out, sizeof out) != sizeof out) ::_exit(3);
    ::_exit(0);
}

// Memory shared with a forked writer.
class SharedWriterState {
public:
    SharedWriterState() {
        void* p = ::mmap(nullptr, sizeof(WriterShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) m_state = new (p) WriterShared;
    }
    ~SharedWriterState() {
        if (m_state) ::munmap(m_state, sizeof(WriterShared));
    }
    SharedWriterState(const SharedWriterState&) = delete;
    SharedWriterState& operator=(const SharedWriterState&) = delete;
    WriterShared* get() const { return m_state; }

private:
    WriterShared* m_state = nullptr;
};

struct Stream {
    long rate;
    std::unique_ptr<PtyPort> port;
    std::unique_ptr<SharedWriterState> shared;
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
bool runOne(Stream& stream, PrintingPrompter& prompter, bool binary, int seconds, bool trace, bool realTimeReader) {
    // Before the window: the worker may be in a call to it until the window is gone.
    WorkerLog log(*stream.shared->get(), stream.rate);
    const auto dlg = openMainWindow(*stream.port);
    if (!dlg) return false;
    const std::string filePath = chooseReceiveFile(*dlg, prompter, "quillon-bench-queue");
    if (filePath.empty()) return false;
    if (binary) qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_HEX_DISPLAY))->click();
    dlg->activateWindow();
    dlg->m_editSend->setFocus();
    // The worker takes the port from the slot at each pass: from the next
    // pass on it reads through the watch.
    dlg->m_hComm.store(std::make_shared<QueueWatch>(dlg->m_hComm.load(), log));
    dlg->m_recvPaceTrace.store(&log);
    if (realTimeReader) {
        // As a user may give it (chrt -f -p 1 TID): the reading thread runs
        // ahead of every process that is not real-time.
        for (const auto& [tid, usage] : threadUsage()) {
            if (usage.name != "recv-worker") continue;
            sched_param param{};
            param.sched_priority = 1;
            if (::sched_setscheduler(tid, SCHED_FIFO, &param) != 0)
                std::printf("  the receive worker could not be made real-time: errno %d\n", errno);
        }
    }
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
    const WorkerLog::BeforePeak beforePeak = log.beforePeak();
    const bool exact = static_cast<std::size_t>(dlg->m_nRecvCount.load()) == total && got.first == expectedHash &&
                       got.second == expectedSize && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    const int peak = log.peak.load();
    std::printf("  %6ld %9d%s %9lld %10.1f %8.2f %8.0f %8.1f %9.1f %8.1f %6lld %5lld/%-4lld %7.1f %9.2f %8.1f %6lld%s  %s  "
                "load %s\n",
                stream.rate / 1000, peak, peak >= kThrottledAt ? "!" : " ",
                static_cast<long long>(log.atThrottle.load()), workerWakeUps, workerCpu, runDelayUs,
                static_cast<double>(log.reads.load()) / wall, static_cast<double>(log.inputWaits.load()) / wall,
                static_cast<double>(log.sleeps.load()) / wall, static_cast<long long>(log.lateSleeps.load()),
                static_cast<long long>(log.lowPlans.load()), static_cast<long long>(log.longestLowPlanMs.load()),
                beforePeak.gapUs / 1e3, 100 * (after.cpuSeconds - before.cpuSeconds) / wall,
                written.longestStallNs / 1e6, static_cast<long long>(written.stalls),
                written.realTime ? "" : " (writer not real-time)", exact ? "every byte" : "BYTES MISSING",
                loadAverage().c_str());
    if (trace || peak >= kThrottledAt) printBeforePeak(beforePeak);
    std::fflush(stdout);
    return exact && peak < kThrottledAt;
}

}  // namespace

int queueFill(int argc, char** argv, const QueueOptions& options) {
    const bool binary = options.binary;
    const int seconds = options.seconds;
    // Every process is forked before the first thread starts.
    const std::string loadBefore = loadAverage();
    std::unique_ptr<BusyChild> busy;
    if (options.load) busy = std::make_unique<BusyChild>();
    std::vector<Stream> streams;
    for (int run = 0; run < options.runs; ++run)
        for (const long rate : options.rates) {
            Stream s;
            s.rate = rate;
            s.port = std::make_unique<PtyPort>();
            s.shared = std::make_unique<SharedWriterState>();
            if (!s.shared->get()) return 1;
            int report[2];
            if (::pipe(report) != 0) return 1;
            const int master = s.port->master();
            WriterShared& shared = *s.shared->get();
            s.writer = std::make_unique<HeldWriter>(
                [&](int goFd) { pieceWriter(master, goFd, report[1], shared, rate, binary, seconds); });
            ::close(report[1]);
            s.report = report[0];
            if (!s.writer->ok()) return 1;
            streams.push_back(std::move(s));
        }

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    std::printf("input queue before each read: %zu-byte pieces, %s display, receive file on, %d s a rate, platform %s\n",
                kPiece, binary ? "hex" : "text", seconds, qPrintable(QGuiApplication::platformName()));
    if (options.realTimeReader) std::printf("  the receive worker runs real-time (SCHED_FIFO 1)\n");
    std::printf("  load average before: %s; %s\n", loadBefore.c_str(),
                busy ? ("a busy-looping child keeps a core busy (pid " + std::to_string(busy->pid()) + ")").c_str()
                     : "no load of its own");
    std::printf("  kB/s   largest reads>=%d recv-wake/s recv-CPU%% queued-us reads/s inputwait/s sleeps/s  late "
                "low/ms gap-ms CPU%%proc stall-ms stalls\n",
                kThrottledAt);
    bool ok = true;
    for (Stream& s : streams) ok = runOne(s, prompter, binary, seconds, options.trace, options.realTimeReader) && ok;
    std::printf("  largest: the most FIONREAD found just before a read (! from %d, where a real adapter is throttled);\n"
                "  recv-wake/s: the receive worker's voluntary context switches; queued-us: its mean wait for a\n"
                "  processor per wake-up (schedstat run delay); inputwait/s: its waits for input; sleeps/s: its\n"
                "  sleeps; late: sleeps that ended more than 2 ms after their planned end; low/ms: sleeps planned on\n"
                "  less than 3/4 of the writer's rate, and the longest of them; gap-ms: time since the\n"
                "  look before the fullest; stall-ms, stalls: the writer's longest stall and its stalls over 1 ms,\n"
                "  after each of which it went on at its pace (its writes also wait while the port is not read);\n"
                "  load: the load average after the row\n",
                kThrottledAt);
    std::printf("  load average after: %s\n", loadAverage().c_str());
    for (Stream& s : streams) ::close(s.report);
    return ok ? 0 : 1;
}

}  // namespace quillon::bench
