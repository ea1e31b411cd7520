#include "Paced.h"

#include "BenchRig.h"
#include "CHexEdit.h"
#include "CQuillonApp.h"
#include "CRecvView.h"
#include "FloodData.h"
#include "HexText.h"
#include "ProcessStats.h"
#include "Resource.h"
#include "ThreadStats.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::bench {
namespace {

// Bytes due from the start of the stream up to the end of period k: the rate
// need not divide into whole bytes a period (115200 baud is 115.2 bytes every
// 10 ms), so the pieces differ by a byte and the total never drifts.
std::size_t dueBy(const Pace& pace, long k) {
    return static_cast<std::size_t>(static_cast<long long>(k) * pace.bytesPerSecond * pace.periodMs / 1000);
}

std::size_t totalBytes(const Pace& pace, int seconds) {
    return dueBy(pace, static_cast<long>(seconds) * 1000 / pace.periodMs);
}

// The device: waits for the go byte, then writes one piece each period at
// absolute deadlines, so that time spent writing never shifts the pace. Its
// own process, so that its cost is not the program's.
[[noreturn]] void pacedWriter(int master, int goFd, const Pace& pace, bool binary, int seconds) {
    waitToGo(goFd);
    FloodData data(binary);
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    const long periods = static_cast<long>(seconds) * 1000 / pace.periodMs;
    for (long k = 0; k < periods; ++k) {
        writeAllOrExit(master, data.next(dueBy(pace, k + 1) - dueBy(pace, k)));
        deadline.tv_nsec += static_cast<long>(pace.periodMs) * 1'000'000;
        while (deadline.tv_nsec >= 1'000'000'000) {
            deadline.tv_nsec -= 1'000'000'000;
            ++deadline.tv_sec;
        }
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
        }
    }
    ::_exit(0);
}

// Counts paint events and the pixels they cover: the receive view's own
// viewport, and every widget together.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget* recvViewport) : m_recvViewport(recvViewport) {}
    long long paints = 0, pixels = 0, recvPaints = 0, recvPixels = 0;
    std::map<std::string, std::pair<long long, long long>> classes;  // paints, pixels

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            long long area = 0;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) area += 1LL * r.width() * r.height();
            ++paints;
            pixels += area;
            auto& byClass = classes[watched->metaObject()->className()];
            ++byClass.first;
            byClass.second += area;
            if (watched == m_recvViewport) {
                ++recvPaints;
                recvPixels += area;
            }
        }
        return false;
    }

private:
    const QWidget* m_recvViewport;
};

}  // namespace

int paced(int argc, char** argv, Pace pace, bool binary, int seconds) {
    PtyPort port;
    HeldWriter writer([&](int goFd) { pacedWriter(port.master(), goFd, pace, binary, seconds); });
    if (!writer.ok()) return 1;

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const auto dlg = openMainWindow(port);
    if (!dlg) return 1;
    const std::string filePath = chooseReceiveFile(*dlg, prompter, "quillon-bench-recv");
    if (filePath.empty()) return 1;
    if (binary) qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_HEX_DISPLAY))->click();
    // As a user leaves it: the window active, the caret in the send area.
    dlg->activateWindow();
    dlg->m_editSend->setFocus();

    const std::size_t total = totalBytes(pace, seconds);
    const auto [expectedHash, expectedSize] = expectedReceiveFile(total, binary);
    PaintCounter paints(dlg->m_editRecv->viewport());
    app.installEventFilter(&paints);
    pump(500);

    const pid_t xServer = xServerPid();
    const double xBefore = xServer > 0 ? processCpuSeconds(xServer) : -1;
    const auto threadsBefore = threadUsage();
    const Usage before = processUsage();
    paints.paints = paints.pixels = paints.recvPaints = paints.recvPixels = 0;
    paints.classes.clear();
    const auto start = std::chrono::steady_clock::now();
    if (!writer.go()) return 1;
    pump(seconds * 1000);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Usage after = processUsage();
    const auto threadsAfter = threadUsage();
    const double xAfter = xServer > 0 ? processCpuSeconds(xServer) : -1;
    const long long paintCount = paints.paints, paintPixels = paints.pixels;
    const long long recvPaintCount = paints.recvPaints, recvPaintPixels = paints.recvPixels;

    // The window thread goes on handling the workers' requests while the
    // device writes its last pieces: a worker may wait for it.
    int status = 0;
    while (::waitpid(writer.pid(), &status, WNOHANG) == 0) pump(20);
    // The last pieces, their appends and file writes follow, and the counter
    // field, which shows the total once the line is quiet.
    QLineEdit* counterField = dlg->m_editRecvCount;
    const QString counterExpected = QStringLiteral("接收：%1").arg(total);
    std::pair<std::uint64_t, std::size_t> got;
    for (int i = 0; i < 250; ++i) {
        pump(20);
        got = fileContent(filePath);
        if (static_cast<std::size_t>(dlg->m_nRecvCount.load()) >= total && got.second >= expectedSize &&
            counterField->text() == counterExpected)
            break;
    }
    qobject_cast<QCheckBox*>(dlg->GetDlgItem(IDC_CHK_RECV_FILE))->click();  // closes the file
    got = fileContent(filePath);
    std::filesystem::remove(filePath);

    const double cpu = after.cpuSeconds - before.cpuSeconds;
    std::printf("paced %ld B/s in pieces every %d ms, %s display, platform %s, %.1f s, receive file on\n",
                pace.bytesPerSecond, pace.periodMs, binary ? "hex" : "text",
                qPrintable(QGuiApplication::platformName()), wall);
    std::printf("  CPU %.3f s for the process: %.2f %% of one core\n", cpu, 100 * cpu / wall);
    std::printf("  wake-ups (voluntary context switches, whole process): %.1f a second; involuntary %.1f a second\n",
                static_cast<double>(after.voluntary - before.voluntary) / wall,
                static_cast<double>(after.involuntary - before.involuntary) / wall);
    printThreadUsage(threadsBefore, threadsAfter, wall);
    if (xServer > 0)
        std::printf("  X server (Xvfb, pid %d): %.2f %% of one core\n", xServer, 100 * (xAfter - xBefore) / wall);
    else
        std::printf("  X server: none found for DISPLAY\n");
    std::printf("  paints: %.1f a second covering %.0f pixels a second; receive view %.1f a second, %.0f pixels a second\n",
                static_cast<double>(paintCount) / wall, static_cast<double>(paintPixels) / wall,
                static_cast<double>(recvPaintCount) / wall, static_cast<double>(recvPaintPixels) / wall);
    std::printf("  paints by class (a second: paints, pixels):");
    for (const auto& [name, figures] : paints.classes)
        std::printf(" %s %.1f %.0f;", name.c_str(), static_cast<double>(figures.first) / wall,
                    static_cast<double>(figures.second) / wall);
    std::printf("\n");
    const bool counted =
        static_cast<std::size_t>(dlg->m_nRecvCount.load()) == total && counterField->text() == counterExpected;
    const bool fileExact = got.first == expectedHash && got.second == expectedSize;
    std::printf("  counter \"%s\" (%zu bytes written); receive file %zu bytes (expected %zu), content %s\n",
                qPrintable(counterField->text()), total, got.second, expectedSize,
                fileExact ? "identical" : "DIFFERENT");
    return counted && fileExact && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}

}  // namespace quillon::bench
