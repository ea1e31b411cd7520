#include "NetworkFlood.h"

#include "BenchRig.h"
#include "CQuillonApp.h"
#include "CQuillonDlg.h"
#include "FloodData.h"
#include "NetworkPortList.h"
#include "ProcessStats.h"
#include "Remembered.h"
#include "Resource.h"
#include "Ser2netServer.h"
#include "TemplateComboBox.h"

#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The device: the text flood (printable, CR LF; no 0xFF, so the bytes on the
// connection are the bytes sent), as fast as the pseudo-terminal takes it.
[[noreturn]] void textFlood(int master, int goFd, std::size_t total) {
    waitToGo(goFd);
    FloodData data(false);
    for (std::size_t sent = 0; sent < total;) {
        const std::string chunk = data.next(std::min<std::size_t>(16384, total - sent));
        writeAllOrExit(master, chunk);
        sent += chunk.size();
    }
    ::_exit(0);
}

struct Run {
    double seconds = -1;  // until the last byte was in; -1: it never was
    double cpuSeconds = 0;
};

void report(const char* who, const Run& run, std::size_t total) {
    const double mb = static_cast<double>(total) / 1e6;
    if (run.seconds <= 0) {
        std::printf("  %-8s did not receive all %zu bytes within 120 s\n", who, total);
        return;
    }
    std::printf("  %-8s %8.2f MB/s  %6.2f s  CPU %6.3f s, %6.1f ms per MB\n", who, mb / run.seconds, run.seconds,
                run.cpuSeconds, run.cpuSeconds * 1000 / mb);
}

// The program: the window opens the address from its port list, as a user
// does, and receives in text display with the receive file off.
Run quillon(CQuillonDlg& dlg, HeldWriter& writer, std::size_t total) {
    pump(300);
    const Usage before = processUsage();
    const auto start = Clock::now();
    if (!writer.go()) return {};
    Run run;
    while (Clock::now() - start < std::chrono::seconds(120)) {
        pump(1);
        if (static_cast<std::size_t>(dlg.m_nRecvCount.load()) >= total) {
            run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
            break;
        }
    }
    run.cpuSeconds = processUsage().cpuSeconds - before.cpuSeconds;
    return run;
}

// socat copying the connection to a pipe this process counts; its CPU from
// its own rusage.
Run socat(std::uint16_t port, HeldWriter& writer, std::size_t total) {
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string target = "TCP:127.0.0.1:" + std::to_string(port);
    std::string program = "socat", unidirectional = "-u", stdoutAddress = "STDOUT";
    char* argv[] = {program.data(), unidirectional.data(), target.data(), stdoutAddress.data(), nullptr};
    pid_t pid = -1;
    const int e = ::posix_spawnp(&pid, "socat", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (e != 0) {
        ::close(out[0]);
        std::printf("  socat    not started (errno %d): install Debian's package socat\n", e);
        return {};
    }
    // ser2net opens the device when the client connects.
    ::usleep(300'000);
    const auto start = Clock::now();
    Run run;
    if (writer.go()) {
        // The server's negotiation reaches socat as data: a few bytes more.
        std::size_t got = 0;
        char buf[65536];
        while (got < total) {
            pollfd p{out[0], POLLIN, 0};
            if (::poll(&p, 1, 120'000) <= 0) break;
            const ssize_t r = ::read(out[0], buf, sizeof buf);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (got >= total) run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    ::close(out[0]);
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

}  // namespace

int networkFlood(int argc, char** argv, int megabytes) {
    const std::size_t total = static_cast<std::size_t>(megabytes) << 20;
    PtyPort port;
    char slave[128];
    if (::ptsname_r(port.master(), slave, sizeof slave) != 0) return 1;
    // Both writers are forked before any thread starts; each waits for its go.
    HeldWriter forQuillon([&](int goFd) { textFlood(port.master(), goFd, total); });
    HeldWriter forSocat([&](int goFd) { textFlood(port.master(), goFd, total); });
    if (!forQuillon.ok() || !forSocat.ok()) return 1;

    test::Ser2netServer server({{true, slave, {}, 0}});
    std::string why;
    if (!server.start(why)) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port());

    CQuillonApp app(argc, argv);
    PrintingPrompter prompter;
    const PortRoots roots = port.roots();
    {
        const Remembered store(QString::fromStdString(roots.configFolder));
        NetworkPortList(store).use(address);
    }
    auto dlg = std::make_unique<CQuillonDlg>(roots);
    dlg->Create();
    dlg->show();
    auto* list = qobject_cast<TemplateComboBox*>(dlg->GetDlgItem(IDC_CB_PORT));
    const int index = list->findText(address);
    if (index < 0) return 1;
    list->setCurrentIndex(index);
    emit list->activated(index);
    qobject_cast<QPushButton*>(dlg->GetDlgItem(IDC_BTN_OPEN))->click();
    for (int i = 0; i < 500 && !dlg->m_hComm.valid(); ++i) pump(20);
    if (!dlg->m_hComm.valid()) {
        std::fprintf(stderr, "the window did not connect to %s\n", qPrintable(address));
        return 1;
    }

    std::printf("flood of %d MiB of text through ser2net over RFC 2217 on loopback, platform %s\n", megabytes,
                qPrintable(QGuiApplication::platformName()));
    const Run mine = quillon(*dlg, forQuillon, total);
    // The port closes, and ser2net takes the next client.
    qobject_cast<QPushButton*>(dlg->GetDlgItem(IDC_BTN_OPEN))->click();
    pump(500);
    const Run theirs = socat(server.port(), forSocat, total);
    report("Quillon", mine, total);
    report("socat", theirs, total);
    if (mine.seconds > 0 && theirs.seconds > 0)
        std::printf("  Quillon's rate is %.0f %% of socat's\n", 100 * theirs.seconds / mine.seconds);
    int status = 0;
    ::waitpid(forQuillon.pid(), &status, 0);
    ::waitpid(forSocat.pid(), &status, 0);
    return mine.seconds > 0 && theirs.seconds > 0 ? 0 : 1;
}

}  // namespace quillon::bench
