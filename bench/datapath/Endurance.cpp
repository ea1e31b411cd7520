#include "Endurance.h"

#include "BenchRig.h"
#include "CHexEdit.h"
#include "CQuillonApp.h"
#include "CRecvView.h"
#include "FloodData.h"
#include "HexText.h"
#include "Paced.h"
#include "ProcessStats.h"
#include "Resource.h"
#include "ThreadStats.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quillon::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// 1 Mbaud at 10 bits a byte: 1,000 bytes every 10 ms.
constexpr Pace kPace{100'000, 10};
// 1000 cycles in ten minutes; the device talks for the first 0.45 s of each.
constexpr milliseconds kCycle{600};
constexpr milliseconds kTalk{450};
// Hex and text display switched every 3 s, the receive area cleared every 15 s.
constexpr int kDisplayEvery = 5;
constexpr int kClearEvery = 25;
const QString kPing = QStringLiteral("endurance ping");

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// What the device tells the bench when it stops talking.
struct DeviceReport {
    std::uint64_t written = 0;  // stream bytes written since it was told to talk
    std::uint64_t readBack = 0;  // bytes the program sent, read so far in all
};

// The device, a process of its own so that its cost is not the program's. It
// talks (the text stream of FloodData at `pace`) only while the bench says
// the port is open, and reads back whatever the program sends. Commands: 'o'
// talk; 'c' stop at once and report; 'q' read back what is left, report and
// end. A piece it could not write whole when told to stop is written first
// when it talks again, so that what it wrote is one unbroken stream.
[[noreturn]] void deviceProcess(int master, int commands, int reports, Pace pace) {
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    const auto period = milliseconds(pace.periodMs);
    const auto piece = static_cast<std::size_t>(static_cast<long long>(pace.bytesPerSecond) * pace.periodMs / 1000);
    FloodData stream(false);
    std::string pending;
    bool talking = false;
    Clock::time_point next;
    DeviceReport report;
    char buffer[4096];
    // Until nothing is queued, or the program's side is closed (EIO) and
    // everything it wrote has been read.
    const auto readBack = [&] {
        for (;;) {
            const ssize_t r = ::read(master, buffer, sizeof buffer);
            if (r > 0) report.readBack += static_cast<std::uint64_t>(r);
            else if (!(r < 0 && errno == EINTR)) return;
        }
    };
    const auto send = [&](const DeviceReport& r) {
        if (::write(reports, &r, sizeof r) != static_cast<ssize_t>(sizeof r)) ::_exit(3);
    };
    for (;;) {
        if (talking) {
            for (const auto now = Clock::now(); next <= now; next += period) pending += stream.next(piece);
            while (!pending.empty()) {
                const ssize_t r = ::write(master, pending.data(), pending.size());
                if (r > 0) {
                    pending.erase(0, static_cast<std::size_t>(r));
                    report.written += static_cast<std::uint64_t>(r);
                } else if (!(r < 0 && errno == EINTR)) {
                    break;  // full: wait for room
                }
            }
        }
        // The master is watched only while the program's side is open: with
        // the slave closed it reports a hang-up for ever.
        const short masterEvents = static_cast<short>(POLLIN | (pending.empty() ? 0 : POLLOUT));
        pollfd fds[2] = {{commands, POLLIN, 0}, {talking ? master : -1, masterEvents, 0}};
        int timeoutMs = -1;
        if (talking)
            timeoutMs = static_cast<int>(
                std::max<long long>(0, std::chrono::ceil<milliseconds>(next - Clock::now()).count()));
        if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) ::_exit(2);
        if (fds[1].revents & POLLIN) readBack();
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            char command = 0;
            if (::read(commands, &command, 1) != 1) ::_exit(0);  // the bench has gone
            if (command == 'o') {
                talking = true;
                next = Clock::now();
                report.written = 0;
            } else if (command == 'c') {
                talking = false;
                send(report);
            } else if (command == 'q') {
                readBack();
                send(report);
                ::_exit(0);
            }
        }
    }
}

// The bench's end of the device process. Create it before any thread starts.
class Device {
public:
    Device(int master, Pace pace) {
        int commands[2], reports[2];
        if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(reports, O_CLOEXEC) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(commands[1]);
            ::close(reports[0]);
            deviceProcess(master, commands[0], reports[1], pace);
        }
        ::close(commands[0]);
        ::close(reports[1]);
        m_commands = commands[1];
        m_reports = reports[0];
    }
    ~Device() {
        ::close(m_commands);
        ::close(m_reports);
        if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
    }
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    bool talk() { return command('o'); }
    // Returns once the device has stopped writing; false when it did not answer.
    bool stop(DeviceReport& report) { return command('c') && answer(report); }
    bool finish(DeviceReport& report) {
        const bool answered = command('q') && answer(report);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return answered && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    bool command(char c) { return ::write(m_commands, &c, 1) == 1; }
    bool answer(DeviceReport& report) {
        // The device answers at once; the window thread waits without
        // running its events, which a worker waiting for it can bear.
        pollfd p{m_reports, POLLIN, 0};
        if (::poll(&p, 1, 5000) != 1) return false;
        return ::read(m_reports, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    }

    pid_t m_pid = -1;
    int m_commands = -1;
    int m_reports = -1;
};

// Message boxes answered OK, counted by text and printed the first time each.
class CountingPrompter : public PrintingPrompter {
public:
    Answer message(QWidget* owner, const QString& text, const QString& title, Buttons buttons) override {
        if (texts[text]++ == 0) PrintingPrompter::message(owner, text, title, buttons);
        return AnswerOk;
    }
    std::map<QString, int> texts;
};

// What the process holds at one moment.
struct Census {
    double at = 0;
    long rssKiB = 0;
    std::vector<std::string> descriptors;  // what each open descriptor names
    std::vector<std::string> threads;      // thread names
};

std::vector<std::string> openDescriptors() {
    std::vector<std::string> names;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return names;
    const std::string own = std::to_string(::dirfd(dir));
    while (const dirent* entry = ::readdir(dir)) {
        const std::string fd = entry->d_name;
        if (fd == "." || fd == ".." || fd == own) continue;
        char target[4096];
        const ssize_t n = ::readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target - 1);
        names.push_back(n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?");
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

Census census(Clock::time_point start) {
    Census c;
    c.at = secondsSince(start);
    c.rssKiB = rssKiB();
    c.descriptors = openDescriptors();
    for (const auto& [tid, usage] : threadUsage()) c.threads.push_back(usage.name);
    std::sort(c.threads.begin(), c.threads.end());
    return c;
}

void printCensus(const char* label, const Census& c) {
    std::printf("  %-13s %6.1f s: RSS %.1f MiB, %zu open descriptors, %zu threads\n", label, c.at,
                static_cast<double>(c.rssKiB) / 1024, c.descriptors.size(), c.threads.size());
    std::fflush(stdout);
}

// What one list holds more than the other, and the other way round.
void printDifference(const char* what, std::vector<std::string> start, std::vector<std::string> end) {
    std::vector<std::string> gone, added;
    std::set_difference(start.begin(), start.end(), end.begin(), end.end(), std::back_inserter(gone));
    std::set_difference(end.begin(), end.end(), start.begin(), start.end(), std::back_inserter(added));
    for (const std::string& name : gone) std::printf("    %s at the start only: %s\n", what, name.c_str());
    for (const std::string& name : added) std::printf("    %s at the end only: %s\n", what, name.c_str());
}

bool pumpUntil(const std::function<bool()>& done, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline) return false;
        pump(1);
    }
    return true;
}

void pumpUntilTime(Clock::time_point when) {
    const auto left = std::chrono::ceil<milliseconds>(when - Clock::now()).count();
    if (left > 0) pump(static_cast<int>(left));
}

// The session: the main window and what the bench does with it as a user would.
class Session {
public:
    explicit Session(CQuillonDlg& dlg) : m_dlg(dlg) {}

    QCheckBox* check(int id) const { return qobject_cast<QCheckBox*>(m_dlg.GetDlgItem(id)); }
    void click(int id) const { qobject_cast<QAbstractButton*>(m_dlg.GetDlgItem(id))->click(); }
    void clickLink(int id) const { emit qobject_cast<QLabel*>(m_dlg.GetDlgItem(id))->linkActivated(QStringLiteral("#")); }
    bool hexDisplay() const { return check(IDC_CHK_HEX_DISPLAY)->isChecked(); }

    void close() {
        if (!m_dlg.m_bPortOpen) return;
        m_lastDevice = m_dlg.m_hComm.load();
        click(IDC_BTN_OPEN);
    }
    // A worker can hold the device it was using for a moment after the close.
    bool lastDeviceHeld() const { return !m_lastDevice.expired(); }
    bool waitLastDeviceGone() {
        return pumpUntil([this] { return !lastDeviceHeld(); }, milliseconds(5000));
    }
    // Opens the port; a refusal is counted and the open tried again once
    // the device of the last opening has gone, up to ten times.
    bool open() {
        if (lastDeviceHeld()) ++heldAtOpen;
        for (int attempt = 0; attempt < 10; ++attempt) {
            click(IDC_BTN_OPEN);
            if (m_dlg.m_bPortOpen) {
                ++opens;
                return true;
            }
            ++refusals[m_dlg.m_dwLastError];
            if (lastDeviceHeld()) {
                ++refusedWhileHeld;
                waitLastDeviceGone();
            } else {
                pump(10);
            }
        }
        return false;
    }
    // Automatic resend starts with the send button and ends with the close.
    bool startResend() {
        m_dlg.m_btnSend->click();
        return m_dlg.m_bLoopSending;
    }

    int opens = 0;
    int heldAtOpen = 0;
    int refusedWhileHeld = 0;
    std::map<std::uint32_t, int> refusals;  // by error

private:
    CQuillonDlg& m_dlg;
    std::weak_ptr<SerialDevice> m_lastDevice;
};

// What the receive file must hold, built stretch by stretch from the same
// stream the device writes: its text, or its hex byte text while hex
// display was on.
struct Expected {
    FloodData stream{false};
    std::uint64_t written = 0;
    std::uint64_t writtenInHex = 0;
    std::uint64_t fileHash = fnv1a({});
    std::size_t fileSize = 0;

    void add(std::uint64_t bytes, bool hex) {
        const std::string sent = stream.next(static_cast<std::size_t>(bytes));
        const std::string shown = hex ? toHexText(sent) : sent;
        fileHash = fnv1a(shown, fileHash);
        fileSize += shown.size();
        written += bytes;
        if (hex) writtenInHex += bytes;
    }
};

}  // namespace

int endurance(int argc, char** argv, int seconds, bool atOnce) {
    PtyPort port;
    Device device(port.master(), kPace);

    CQuillonApp app(argc, argv);
    CountingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    Session session(*dlg);

    // Set up as a user does: the receive file chosen through box 1059 and its
    // save dialog; no line break before each send (box 1057), so that the file
    // holds exactly the stream as shown; automatic resend every 100 ms.
    const std::string filePath = chooseReceiveFile(*dlg, prompter, "quillon-bench-endurance");
    if (filePath.empty()) return 1;
    if (session.check(IDC_CHK_LINE_BREAK)->isChecked()) session.click(IDC_CHK_LINE_BREAK);
    if (!session.check(IDC_CHK_LOOP_SEND)->isChecked()) session.click(IDC_CHK_LOOP_SEND);
    // The period field counts tenths of a second.
    dlg->m_editLoopTime->setText(QStringLiteral("1"));
    dlg->m_editSend->setPlainText(kPing);
    dlg->activateWindow();
    dlg->m_editSend->setFocus();
    session.close();
    session.waitLastDeviceGone();
    pump(200);

    const int cycles = std::max(1, static_cast<int>(seconds * 1000LL / kCycle.count()));
    const double referenceAt = std::min(60.0, seconds / 2.0);
    std::printf("endurance, platform %s: %d open/close cycles of %.1f s%s; the device talks %.2f s of each at %ld "
                "B/s, %ld bytes every %d ms\n",
                qPrintable(QGuiApplication::platformName()), cycles, kCycle.count() / 1e3,
                atOnce ? ", each reopen in the same turn as the close" : "", kTalk.count() / 1e3, kPace.bytesPerSecond,
                kPace.bytesPerSecond * kPace.periodMs / 1000, kPace.periodMs);
    std::printf("  display switched every %d cycles, receive area cleared every %d, automatic resend every %d ms, "
                "receive file on; figures taken with the port closed after the receive area was cleared\n",
                kDisplayEvery, kClearEvery, dlg->m_nLoopInterval);

    const auto start = Clock::now();
    const Census first = census(start);
    printCensus("start", first);
    Census reference;
    bool referenceTaken = false;
    int nextMinute = 2;
    // Takes the figures in the same state each time.
    const auto settledCensus = [&] {
        session.close();
        session.clickLink(IDC_LINK_CLEAR_RECV);
        session.waitLastDeviceGone();
        pump(100);
        return census(start);
    };

    Expected expected;
    bool allOpened = true, deviceAnswered = true, drainedAll = true, resendStarted = true;
    double longestDrainMs = 0;
    for (int i = 0; i < cycles; ++i) {
        const auto cycleStart = start + i * kCycle;
        pumpUntilTime(cycleStart);
        session.close();  // at once mode: the close of the last cycle, in the same turn as this open
        if (i > 0 && i % kDisplayEvery == 0) session.click(IDC_CHK_HEX_DISPLAY);
        if (!session.open()) {
            allOpened = false;
            break;
        }
        resendStarted = session.startResend() && resendStarted;
        const bool hex = session.hexDisplay();
        if (!device.talk()) return 1;
        if (i % kClearEvery == kClearEvery - 1) {
            pumpUntilTime(cycleStart + kTalk / 2);
            session.clickLink(IDC_LINK_CLEAR_RECV);
        }
        pumpUntilTime(cycleStart + kTalk);

        // Everything the device wrote is read before the port closes: what is
        // still queued at the close is thrown away with it.
        DeviceReport report;
        if (!device.stop(report)) {
            deviceAnswered = false;
            break;
        }
        expected.add(report.written, hex);
        const auto drainStart = Clock::now();
        const bool drained = pumpUntil(
            [&] { return static_cast<std::uint64_t>(dlg->m_nRecvCount.load()) >= expected.written; },
            milliseconds(10'000));
        drainedAll = drainedAll && drained;
        longestDrainMs = std::max(longestDrainMs, secondsSince(drainStart) * 1e3);
        if (!atOnce) session.close();

        const double now = secondsSince(start);
        if (!referenceTaken && (now >= referenceAt || i == cycles - 1)) {
            reference = settledCensus();
            referenceTaken = true;
            printCensus(referenceAt >= 60 ? "first minute" : "reference", reference);
        } else if (now >= 60.0 * nextMinute && i != cycles - 1) {
            const Census c = settledCensus();
            const std::string label = "minute " + std::to_string(nextMinute);
            printCensus(label.c_str(), c);
            ++nextMinute;
        }
    }
    const Census last = settledCensus();
    printCensus("end", last);

    // Whatever the send worker wrote before the last close has reached the
    // device once the device reads its side to the end.
    pump(200);
    DeviceReport ending;
    deviceAnswered = device.finish(ending) && deviceAnswered;
    session.click(IDC_CHK_RECV_FILE);  // closes the file once the last copy is in
    const auto file = fileContent(filePath);
    std::filesystem::remove(filePath);

    const double wall = secondsSince(start);
    const double rssChange = reference.rssKiB > 0
                                 ? 100.0 * static_cast<double>(last.rssKiB - reference.rssKiB) / reference.rssKiB
                                 : 0;
    const bool rssOk = std::abs(rssChange) <= 10.0;
    const bool descriptorsOk = last.descriptors.size() == first.descriptors.size();
    const bool threadsOk = last.threads.size() == first.threads.size();
    const auto counted = static_cast<std::uint64_t>(dlg->m_nRecvCount.load());
    const bool countOk = counted == expected.written;
    const bool fileOk = file.second == expected.fileSize && file.first == expected.fileHash;
    const auto sendCount = static_cast<std::uint64_t>(dlg->m_nSendCount.load());

    std::printf("  %.1f s, %d opens", wall, session.opens);
    for (const auto& [error, count] : session.refusals) std::printf(", refused %d times with error %u", count, error);
    std::printf("; the last opening's device still held by a worker at %d of the reopens (%d refused so)\n",
                session.heldAtOpen, session.refusedWhileHeld);
    std::printf("  RSS %.1f MiB at the end against %.1f MiB at %.0f s: %+.1f %% (target within 10 %%) %s\n",
                last.rssKiB / 1024.0, reference.rssKiB / 1024.0, reference.at, rssChange, rssOk ? "ok" : "MISSED");
    std::printf("  descriptors %zu at the start, %zu at the end %s; threads %zu and %zu %s\n",
                first.descriptors.size(), last.descriptors.size(), descriptorsOk ? "ok" : "MISSED",
                first.threads.size(), last.threads.size(), threadsOk ? "ok" : "MISSED");
    if (!descriptorsOk) printDifference("descriptor", first.descriptors, last.descriptors);
    if (!threadsOk) printDifference("thread", first.threads, last.threads);
    std::printf("  received while open: the device wrote %llu bytes (%llu in hex display); receive counter %llu, "
                "field \"%s\" %s; longest wait for the last read after the device stopped %.0f ms\n",
                static_cast<unsigned long long>(expected.written),
                static_cast<unsigned long long>(expected.writtenInHex), static_cast<unsigned long long>(counted),
                qPrintable(dlg->m_editRecvCount->text()), countOk ? "ok" : "MISSED", longestDrainMs);
    std::printf("  receive file %zu bytes, %zu expected (the text as sent, hex byte text while hex display was "
                "on), content %s\n",
                file.second, expected.fileSize, fileOk ? "identical" : "DIFFERENT");
    // Not a target: the close discards output not yet sent (TCOFLUSH), and on
    // a pseudo-terminal that takes what the program wrote just before it
    // from the master's side, after the counter has counted it.
    std::printf("  sent: counter \"%s\", the device read back %llu bytes (%lld fewer: written just before a close "
                "and discarded by it)\n",
                qPrintable(dlg->m_editSendCount->text()), static_cast<unsigned long long>(ending.readBack),
                static_cast<long long>(sendCount) - static_cast<long long>(ending.readBack));
    for (const auto& [text, count] : prompter.texts) std::printf("  message box \"%s\" %d times\n", qPrintable(text), count);
    if (!allOpened) std::printf("  STOPPED: the port could not be opened again\n");
    if (!deviceAnswered) std::printf("  STOPPED: the device did not answer\n");
    if (!drainedAll) std::printf("  some stretch was not read whole within 10 s\n");
    if (!resendStarted) std::printf("  automatic resend did not start on some opening\n");

    const bool ok = allOpened && deviceAnswered && drainedAll && resendStarted && rssOk && descriptorsOk &&
                    threadsOk && countOk && fileOk && ending.readBack <= sendCount;
    return ok ? 0 : 1;
}

}  // namespace quillon::bench
