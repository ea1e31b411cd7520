// The data path of the real main window on a pseudo-terminal: how fast a
// flood is taken, what a device talking at its own pace costs, what an idle
// open port costs, and how long a send takes to reach the device. Run
// offscreen and under an X server:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath flood text
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath flood hex
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath flood text|hex [stamps] [paused]
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath paced 115200|1M text|hex [seconds]
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath queue [seconds] [text|hex] [noload] [rates=300,400]
//       [runs=5] [trace] [rt]
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath idle [seconds] [nocaret] [unplugged]
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath latency [sends]
//   QT_QPA_PLATFORM=offscreen build/bench/bench_datapath endurance [seconds] [atonce]
//   xvfb-run -a build/bench/bench_datapath plot open|closed [seconds]
//   xvfb-run -a build/bench/bench_datapath flood text      (and so on)
// queue: 100, 200, 300 and 400 kB/s (1 to 4 Mbaud) in 64-byte pieces, each
// for `seconds` (20) in a window of its own, hex display (the costlier) unless
// told, with a busy-looping child process keeping one core busy unless
// `noload`: the largest input queue the receive worker's FIONREAD finds just
// before a read (a real adapter is throttled from 3968) and its wake-ups a
// second. `rates=` picks the rates (kB/s), `runs=` repeats each, `trace`
// prints the worker's steps before the fullest look of every row (a row
// that reached 3968 prints them anyway), `rt` makes the receive worker
// real-time (SCHED_FIFO 1; root or an RLIMIT_RTPRIO). Exit status 1 when a queue reached
// 3968 or a byte went missing.
#include "BenchRig.h"
#include "CHexEdit.h"
#include "CQuillonApp.h"
#include "CRecvView.h"
#include "Endurance.h"
#include "FloodData.h"
#include "HexText.h"
#include "NetworkFlood.h"
#include "Paced.h"
#include "PlotStream.h"
#include "ProcessStats.h"
#include "QueueFill.h"
#include "RecvViewMenu.h"
#include "Resource.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quillon;
using namespace quillon::bench;

namespace {

constexpr std::size_t kFloodBytes = std::size_t(10) << 20;

void usage() {
    std::fprintf(stderr,
                 "usage: bench_datapath flood text|hex [stamps] [paused] | paced 115200|1M text|hex [seconds]"
                 " | queue [seconds] [text|hex] [noload] [rates=KB,KB] [runs=N] [trace] [rt] | idle [seconds] [nocaret] [unplugged]"
                 " | latency [sends] | endurance [seconds] [atonce] | network [MiB] | plot open|closed [seconds]\n");
}

// The device: waits for the go byte, then writes the whole flood to the
// master as fast as the pseudo-terminal takes it, in pieces. A write
// blocks only while the terminal's buffers are full, that is while the
// program does not read: the longest write is how long the port was left
// unread at most. Its length in nanoseconds goes to `report`.
[[noreturn]] void floodWriter(int master, int goFd, int report, bool binary) {
    // Small enough that a write returns a moment after the program reads
    // (the terminal takes 64 KiB ahead), large enough to cost the writer
    // little on a machine with two cores.
    constexpr std::size_t kPiece = 16384;
    waitToGo(goFd);
    FloodData data(binary);
    std::size_t sent = 0;
    std::int64_t longestNs = 0;
    while (sent < kFloodBytes) {
        const std::string chunk = data.next(std::min<std::size_t>(65536, kFloodBytes - sent));
        for (std::size_t at = 0; at < chunk.size(); at += kPiece) {
            const auto before = std::chrono::steady_clock::now();
            writeAllOrExit(master, chunk.substr(at, kPiece));
            const auto took = std::chrono::steady_clock::now() - before;
            longestNs = std::max<std::int64_t>(longestNs, std::chrono::nanoseconds(took).count());
        }
        sent += chunk.size();
    }
    if (::write(report, &longestNs, sizeof longestNs) != sizeof longestNs) ::_exit(3);
    ::_exit(0);
}

// What the receive file must hold: the text as sent (printable and CR LF pass
// unchanged), or its hex byte text.
std::pair<std::uint64_t, std::size_t> expectedFile(bool binary) {
    FloodData data(binary);
    std::uint64_t hash = fnv1a({});
    std::size_t size = 0;
    for (std::size_t done = 0; done < kFloodBytes; done += 65536) {
        const std::string chunk = data.next(std::min<std::size_t>(65536, kFloodBytes - done));
        const std::string shown = binary ? toHexText(chunk) : chunk;
        hash = fnv1a(shown, hash);
        size += shown.size();
    }
    return {hash, size};
}

// The receive file with the time stamps taken out (and in hex display the
// line break each stamp after the first brings), so that it compares with
// the file a stream leaves without them; `stamps` counts them.
std::pair<std::uint64_t, std::size_t> unstampedFileContent(const std::string& path, bool binary, std::size_t& stamps) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto isStamp = [&text](std::size_t at) {
        static const char kShape[] = "[00:00:00.000] ";
        if (at + 15 > text.size()) return false;
        for (std::size_t i = 0; i < 15; ++i) {
            const char c = text[at + i];
            if (kShape[i] == '0' ? (c < '0' || c > '9') : c != kShape[i]) return false;
        }
        return true;
    };
    std::string plain;
    plain.reserve(text.size());
    stamps = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (binary && text.compare(i, 2, "\r\n") == 0 && isStamp(i + 2)) {
            i += 2;
            continue;
        }
        if (isStamp(i) && (i == 0 || !binary || text[i - 1] == '\n')) {
            ++stamps;
            i += 15;
            continue;
        }
        plain.push_back(text[i++]);
    }
    return {fnv1a(plain, fnv1a({})), plain.size()};
}

int flood(int argc, char** argv, bool binary, bool stamps, bool paused) {
    PtyPort port;
    int report[2];
    if (::pipe(report) != 0) return 1;
    HeldWriter writer([&](int goFd) { floodWriter(port.master(), goFd, report[1], binary); });
    ::close(report[1]);
    if (!writer.ok()) return 1;

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    const std::string filePath = chooseReceiveFile(*dlg, prompter, "quillon-bench-recv");
    if (filePath.empty()) return 1;
    if (binary) qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_HEX_DISPLAY))->click();
    // The receive area's own menu items, as the user chooses them.
    if (stamps) dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    if (paused) dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    const auto expected = expectedFile(binary);
    pump(100);

    const long rssBefore = rssKiB();
    const Usage before = processUsage();
    QElapsedTimer clock;
    QEventLoop loop;
    // The window thread's pulse: a 1 ms timer whose largest gap is the
    // longest time the window thread did not come back to its event loop.
    QTimer pulse;
    pulse.setTimerType(Qt::PreciseTimer);
    qint64 lastPulse = 0;
    qint64 longestGapNs = 0;
    qint64 takenNs = -1;
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGapNs = std::max(longestGapNs, now - lastPulse);
        lastPulse = now;
        if (dlg->m_nRecvCount >= static_cast<std::int32_t>(kFloodBytes)) {
            takenNs = now;
            loop.quit();
        } else if (now > 120'000'000'000LL) {
            loop.quit();
        }
    });
    clock.start();
    pulse.start(1);
    if (!writer.go()) return 1;
    loop.exec();
    pulse.stop();
    const Usage after = processUsage();
    int status = 0;
    ::waitpid(writer.pid(), &status, 0);
    std::int64_t unreadNs = -1;
    if (::read(report[0], &unreadNs, sizeof unreadNs) != sizeof unreadNs) unreadNs = -1;
    ::close(report[0]);

    // The last append and its file write follow the last count.
    std::pair<std::uint64_t, std::size_t> got;
    for (int i = 0; i < 100; ++i) {
        pump(20);
        got = fileContent(filePath);
        if (got.second >= expected.second) break;
    }
    // The window shows the last of it by its next turn, at most an interval
    // after the last read: the area and the counter printed below are then
    // what the user sees at the end.
    pump(100);
    const qint64 shownPaused = dlg->m_editRecv->textLength();
    qint64 unpauseNs = -1;
    if (paused) {
        // Unpaused: what waited is shown in one go.
        QElapsedTimer unpause;
        unpause.start();
        dlg->m_editRecv->OnCommand(RecvCommand::Pause);
        dlg->m_editRecv->repaint();
        unpauseNs = unpause.nsecsElapsed();
    }
    qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_RECV_FILE))->click();
    std::size_t stampCount = 0;
    got = stamps ? unstampedFileContent(filePath, binary, stampCount) : fileContent(filePath);
    std::filesystem::remove(filePath);

    const double mb = static_cast<double>(kFloodBytes) / (1 << 20);
    const double seconds = takenNs / 1e9;
    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("flood %s display%s%s, platform %s: %.0f MiB written to the pseudo-terminal as fast as it takes it\n",
                binary ? "hex" : "text", stamps ? ", time stamps" : "", paused ? ", paused" : "",
                qPrintable(QGuiApplication::platformName()), mb);
    if (takenNs < 0) {
        std::printf("  NOT TAKEN within 120 s: %d of %zu bytes counted\n", dlg->m_nRecvCount.load(), kFloodBytes);
        return 1;
    }
    const double megabytes = static_cast<double>(kFloodBytes) / 1e6;
    std::printf("  taken in %.3f s: %.1f MiB/s = %.1f MB/s\n", seconds, mb / seconds, megabytes / seconds);
    std::printf("  CPU %.3f s for the process: %.4f s per MiB = %.4f s per MB (%.0f %% of one core)\n", cpu,
                cpu / mb, cpu / megabytes, 100 * cpu / seconds);
    std::printf("  port left unread at most %.1f ms (the device's longest 16 KiB write)\n", unreadNs / 1e6);
    std::printf("  longest window thread stall %.1f ms (1 ms pulse)\n", longestGapNs / 1e6);
    std::printf("  RSS %ld MiB before, peak %ld MiB\n", rssBefore / 1024, peakRssKiB() / 1024);
    std::printf("  receive file%s: %zu bytes (expected %zu), content %s\n", stamps ? " without its stamps" : "",
                got.second, expected.second, got == expected ? "identical" : "DIFFERENT");
    if (stamps) std::printf("  %zu time stamps in the receive file\n", stampCount);
    if (paused)
        std::printf("  paused: the area held %lld characters at the end of the flood; unpausing showed the rest in %.1f ms\n",
                    static_cast<long long>(shownPaused), unpauseNs / 1e6);
    std::printf("  receive area holds %lld characters; counter \"%s\"\n",
                static_cast<long long>(dlg->m_editRecv->textLength()),
                qPrintable(dlg->m_editRecvCount->text()));
    return got == expected ? 0 : 1;
}

// With the caret, the window is active and the send area has the focus, as a
// user leaves it: the toolkit then repaints the blinking caret twice a second.
// Unplugged: the device hangs up first, and the window waits for its return.
int idle(int argc, char** argv, int seconds, bool caret, bool unplugged) {
    PtyPort port;
    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    if (caret) {
        dlg->activateWindow();
        dlg->m_editSend->setFocus();
    } else {
        // No control that blinks or takes the keyboard.
        dlg->setFocus();
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    }
    if (unplugged) {
        port.hangUp();
        pump(200);
        if (dlg->m_hComm.valid()) {
            std::printf("the hang-up was not noticed\n");
            return 1;
        }
    }
    pump(1000);
    const bool blinking = dlg->m_editSend->hasFocus() && dlg->isActiveWindow();
    const Usage before = processUsage();
    const auto start = std::chrono::steady_clock::now();
    pump(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage after = processUsage();
    std::printf("idle %s, platform %s, %.1f s, %s\n",
                unplugged ? "waiting for the unplugged device" : "with the port open",
                qPrintable(QGuiApplication::platformName()), wall,
                blinking ? "caret blinking in the send area" : "no caret blinking");
    std::printf("  CPU %.4f s: %.4f %% of one core\n", after.cpuSeconds - before.cpuSeconds,
                100 * (after.cpuSeconds - before.cpuSeconds) / wall);
    // getrusage() counts every thread of the process, also those that ended.
    std::printf("  wake-ups (voluntary context switches, whole process): %.2f a second; involuntary %.2f a second\n",
                static_cast<double>(after.voluntary - before.voluntary) / wall,
                static_cast<double>(after.involuntary - before.involuntary) / wall);
    return 0;
}

int latency(int argc, char** argv, int sends) {
    PtyPort port;
    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    dlg->m_editSend->setPlainText(QStringLiteral("U"));
    QPushButton* sendButton = dlg->m_btnSend;

    // The device: the moment each byte arrives.
    std::atomic<std::int64_t> arrivedNs{0};
    std::atomic<int> arrivals{0};
    std::atomic<bool> stop{false};
    std::thread device([&] {
        char buf[256];
        while (!stop) {
            pollfd p{port.master(), POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            if (::read(port.master(), buf, sizeof buf) > 0) {
                arrivedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
                ++arrivals;
            }
        }
    });

    std::vector<double> micros;
    std::int64_t clickedNs = 0;
    QEventLoop loop;
    QTimer step;
    // Every 10 ms: once the last send has arrived and the send button is back,
    // press it again.
    QObject::connect(&step, &QTimer::timeout, [&] {
        if (static_cast<int>(micros.size()) < arrivals) micros.push_back((arrivedNs - clickedNs) / 1e3);
        if (static_cast<int>(micros.size()) >= sends) {
            loop.quit();
            return;
        }
        if (static_cast<int>(micros.size()) != arrivals || !sendButton->isEnabled() || dlg->m_bSendRequest) return;
        clickedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
        sendButton->click();
    });
    step.start(10);
    loop.exec();
    stop = true;
    device.join();

    std::sort(micros.begin(), micros.end());
    std::printf("send command to first byte at the device, platform %s, %d sends of one byte\n",
                qPrintable(QGuiApplication::platformName()), sends);
    std::printf("  median %.0f us, 90th percentile %.0f us, max %.0f us\n", micros[micros.size() / 2],
                micros[micros.size() * 9 / 10], micros.back());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        usage();
        return 2;
    }
    const std::string mode = argv[1];
    if (mode == "flood" && argc >= 3 && (std::strcmp(argv[2], "text") == 0 || std::strcmp(argv[2], "hex") == 0)) {
        bool stamps = false;
        bool paused = false;
        for (int i = 3; i < argc; ++i) {
            if (std::strcmp(argv[i], "stamps") == 0) stamps = true;
            else if (std::strcmp(argv[i], "paused") == 0) paused = true;
            else {
                usage();
                return 2;
            }
        }
        return flood(argc, argv, std::strcmp(argv[2], "hex") == 0, stamps, paused);
    }
    if (mode == "paced" && argc >= 4 && (std::strcmp(argv[2], "115200") == 0 || std::strcmp(argv[2], "1M") == 0) &&
        (std::strcmp(argv[3], "text") == 0 || std::strcmp(argv[3], "hex") == 0)) {
        // 115200 baud: 11,520 bytes a second, 115.2 every 10 ms; 1 Mbaud:
        // 100,000 bytes a second, 1,000 every 10 ms (10 bits a byte).
        const Pace pace = std::strcmp(argv[2], "1M") == 0 ? Pace{100'000, 10} : Pace{11'520, 10};
        return paced(argc, argv, pace, std::strcmp(argv[3], "hex") == 0, argc >= 5 ? std::atoi(argv[4]) : 60);
    }
    if (mode == "plot" && argc >= 3 && (std::strcmp(argv[2], "open") == 0 || std::strcmp(argv[2], "closed") == 0))
        return plotStream(argc, argv, std::strcmp(argv[2], "open") == 0, argc >= 4 ? std::atoi(argv[3]) : 60);
    if (mode == "queue") {
        QueueOptions options;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "text") options.binary = false;
            else if (arg == "hex") options.binary = true;
            else if (arg == "noload") options.load = false;
            else if (arg == "trace") options.trace = true;
            else if (arg == "rt") options.realTimeReader = true;
            else if (arg.rfind("runs=", 0) == 0 && std::atoi(arg.c_str() + 5) > 0) options.runs = std::atoi(arg.c_str() + 5);
            else if (arg.rfind("rates=", 0) == 0) {
                // In kB/s, comma-separated: rates=300,400.
                options.rates.clear();
                for (std::size_t at = 6; at < arg.size();) {
                    const std::size_t comma = std::min(arg.find(',', at), arg.size());
                    const long kb = std::atol(arg.substr(at, comma - at).c_str());
                    if (kb <= 0) {
                        usage();
                        return 2;
                    }
                    options.rates.push_back(kb * 1000);
                    at = comma + 1;
                }
                if (options.rates.empty()) {
                    usage();
                    return 2;
                }
            } else if (std::atoi(argv[i]) > 0) options.seconds = std::atoi(argv[i]);
            else {
                usage();
                return 2;
            }
        }
        return queueFill(argc, argv, options);
    }
    if (mode == "idle")
        return idle(argc, argv, argc >= 3 ? std::atoi(argv[2]) : 30,
                    !(argc >= 4 && std::strcmp(argv[3], "nocaret") == 0),
                    argc >= 5 && std::strcmp(argv[4], "unplugged") == 0);
    if (mode == "network") return networkFlood(argc, argv, argc >= 3 ? std::max(1, std::atoi(argv[2])) : 64);
    if (mode == "latency") return latency(argc, argv, argc >= 3 ? std::atoi(argv[2]) : 200);
    if (mode == "endurance")
        return endurance(argc, argv, argc >= 3 ? std::atoi(argv[2]) : 600,
                         argc >= 4 && std::strcmp(argv[3], "atonce") == 0);
    usage();
    return 2;
}
