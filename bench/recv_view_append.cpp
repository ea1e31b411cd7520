// Cost of one append to the receive view, repaint included, at several
// lengths of text already shown; then the cost of find over 64 MiB. Run offscreen and under a real X server:
//   QT_QPA_PLATFORM=offscreen build/bench/recv_view_append
//   xvfb-run -a build/bench/recv_view_append
//   QT_QPA_PLATFORM=offscreen build/bench/recv_view_append find     (the find rows alone)
// Each append is what the receive worker hands over for one read of 4100
// bytes: hex display (12300 characters, no line break: one ever-growing
// line), ASCII text with line breaks, and Chinese text with line breaks.
#include "CRecvView.h"
#include "RecvFindBar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScrollBar>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using quillon::CRecvView;

namespace {

long rssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

QString hexRead(int bytes, int seed)
{
    static const char kDigits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes * 3);
    for (int i = 0; i < bytes; ++i) {
        const int b = (i * 7 + seed) & 0xFF;
        out.append(QLatin1Char(kDigits[b >> 4]));
        out.append(QLatin1Char(kDigits[b & 15]));
        out.append(QLatin1Char(' '));
    }
    return out;
}

QString textRead(int chars, int seed, bool chinese)
{
    QString out;
    out.reserve(chars);
    int i = seed;
    while (out.size() < chars) {
        QString line = chinese ? QStringLiteral("接收数据第%1行：温度二十三度，湿度百分之四十。").arg(i++)
                               : QStringLiteral("line %1: T=23.5 RH=40%% status OK, checksum 0x5A").arg(i++);
        out += line + QStringLiteral("\r\n");
    }
    out.truncate(chars);
    return out;
}

// CPU time of the whole process (Qt's raster engine may use pool threads):
// on a machine shared with other work the wall clock also counts waiting.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Figures {
    double appendMs;
    double medianMs;
    double worstMs;
    double cpuMs;
};

Figures measure(CRecvView& view, const std::vector<QString>& reads, int count)
{
    QElapsedTimer clock;
    double append = 0;
    std::vector<double> totals;
    const double cpuStart = cpuMs();
    for (int i = 0; i < count; ++i) {
        const QString& read = reads[std::size_t(i) % reads.size()];
        clock.start();
        view.appendText(read);
        const double a = clock.nsecsElapsed() / 1e6;
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        const double t = clock.nsecsElapsed() / 1e6;
        append += a;
        totals.push_back(t);
    }
    const double cpu = (cpuMs() - cpuStart) / count;
    std::sort(totals.begin(), totals.end());
    return Figures{append / count, totals[totals.size() / 2], totals.back(), cpu};
}

void fillTo(CRecvView& view, qint64 length, const QString& filler)
{
    while (view.textLength() < length)
        view.appendText(filler.left(int(std::min<qint64>(filler.size(), length - view.textLength()))));
    QCoreApplication::processEvents();
}

void run(const char* name, const std::vector<QString>& reads, const QString& filler)
{
    CRecvView view;
    view.resize(800, 600);
    view.show();
    QCoreApplication::processEvents();
    constexpr int kAppends = 200;
    double atZero = 0;
    for (qint64 shown : {qint64(0), qint64(1'000'000), qint64(10'000'000), qint64(50'000'000)}) {
        fillTo(view, shown, filler);
        const qint64 before = view.textLength();
        const Figures f = measure(view, reads, kAppends);
        if (shown == 0)
            atZero = f.medianMs;
        std::printf("%-4s %9lld shown | append %.3f ms | append+repaint median %.3f ms wall (x%.2f of 0, worst %.2f), "
                    "mean %.3f ms CPU | RSS %ld MiB\n",
                    name, static_cast<long long>(before), f.appendMs, f.medianMs,
                    atZero > 0 ? f.medianMs / atZero : 1.0, f.worstMs, f.cpuMs, rssKiB() / 1024);
        std::fflush(stdout);
    }
    // A change of width wraps everything again, once.
    QElapsedTimer clock;
    clock.start();
    view.resize(700, 600);
    view.viewport()->repaint();
    std::printf("%-4s %9lld shown | resize to another width (rewrap + repaint) %.1f ms\n", name,
                static_cast<long long>(view.textLength()), clock.nsecsElapsed() / 1e6);
}

// Find over a full view (64 MiB): each keystroke of a query typed into the
// find bar, the work it does before the window goes on (the largest is the
// keystroke's cost), and the wall time until every match is counted, which
// is done in parts between the window's other work.
void runFind(const char* name, const QString& filler, const QString& query, bool hexDisplay = false)
{
    CRecvView view;
    view.setHexDisplay(hexDisplay);
    view.resize(800, 600);
    view.show();
    fillTo(view, qint64(64) << 20, filler);
    view.openFind();
    QCoreApplication::processEvents();
    QLineEdit* field = view.findBar()->field();
    field->clear();
    for (qsizetype typed = 1; typed <= query.size(); ++typed) {
        QElapsedTimer clock;
        clock.start();
        field->setText(query.left(typed));
        const double keyMs = clock.nsecsElapsed() / 1e6;
        double worstSliceMs = keyMs;
        while (!view.findCounted()) {
            QElapsedTimer slice;
            slice.start();
            QCoreApplication::processEvents();
            worstSliceMs = std::max(worstSliceMs, slice.nsecsElapsed() / 1e6);
        }
        QCoreApplication::processEvents();
        std::printf("find %-4s %lld shown | \"%s\": keystroke %.1f ms, longest step %.1f ms, all counted after %.1f ms "
                    "wall: %s\n",
                    name, static_cast<long long>(view.textLength()), qPrintable(query.left(typed)), keyMs,
                    worstSliceMs, clock.nsecsElapsed() / 1e6, qPrintable(view.findCount()));
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::printf("platform %s, view 800x600, 200 appends per length, each followed by a repaint and\n"
                "processEvents; an append is one 4100-byte read: hex 12300 characters (one line),\n"
                "text 4100 characters with CR LF, cjk 2050 Chinese characters with CR LF\n",
                qPrintable(QGuiApplication::platformName()));

    if (argc >= 2 && std::string(argv[1]) == "find") {
        runFind("text", textRead(1 << 20, 0, false), QStringLiteral("status"));
        runFind("cjk", textRead(1 << 20, 0, true), QStringLiteral("温度二十"));
        runFind("hex", hexRead(1 << 20, 0), QStringLiteral("5A 61"), true);
        return 0;
    }

    std::vector<QString> hex;
    std::vector<QString> text;
    std::vector<QString> chinese;
    for (int i = 0; i < 8; ++i) {
        hex.push_back(hexRead(4100, i));
        text.push_back(textRead(4100, i * 100, false));
        chinese.push_back(textRead(4100 / 2, i * 100, true));   // 4100 bytes: two a character
    }
    run("hex", hex, hexRead(1 << 20, 0));
    run("text", text, textRead(1 << 20, 0, false));
    run("cjk", chinese, textRead(1 << 20, 0, true));
    runFind("text", textRead(1 << 20, 0, false), QStringLiteral("status"));
    runFind("cjk", textRead(1 << 20, 0, true), QStringLiteral("温度二十"));
    runFind("hex", hexRead(1 << 20, 0), QStringLiteral("5A 61"), true);
    return 0;
}
