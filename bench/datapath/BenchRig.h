#pragma once
// A pseudo-terminal standing in for a serial port, listed through a port tree
// of its own, and the program's main window opened on it.
#include "CQuillonDlg.h"
#include "Prompter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

namespace quillon::bench {

// The device side (the master) and the port the program opens (the slave,
// listed as dev/ttyBench in a temporary tree). Create it before any thread
// starts, so that a writer process can be forked with the master.
class PtyPort {
public:
    PtyPort();
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    int master() const { return m_master; }
    // The device goes away: the pseudo-terminal's other end closes, as an
    // unplugged adapter's port hangs up.
    void hangUp();
    PortRoots roots() const;

private:
    int m_master = -1;
    std::filesystem::path m_root;
};

// Message boxes printed and answered OK, so that a benchmark never waits for
// a user.
class PrintingPrompter : public Prompter {
public:
    PrintingPrompter() { Prompter::install(this); }
    ~PrintingPrompter() override { Prompter::install(nullptr); }
    Answer message(QWidget*, const QString& text, const QString& title, Buttons) override;
    QString openFileName(QWidget*, const FileRequest&) override { return {}; }
    // The file the save dialog chooses; empty cancels it.
    QString saveFileName(QWidget*, const FileRequest&) override { return savePath; }
    int count = 0;
    QString savePath;
};

// A writer process forked at once that waits to be let go: it starts writing
// only when `go()` is called, so that the window's setup is not measured.
// Fork it before any thread starts. `body` gets the read end it waits on and
// must end the process itself.
class HeldWriter {
public:
    explicit HeldWriter(const std::function<void(int goFd)>& body);
    ~HeldWriter();
    HeldWriter(const HeldWriter&) = delete;
    HeldWriter& operator=(const HeldWriter&) = delete;

    bool ok() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    bool go();

private:
    pid_t m_pid = -1;
    int m_go = -1;
};

// Reads the one byte a HeldWriter's body waits for; the process ends if the
// bench went away without letting it go.
void waitToGo(int goFd);

// Writes all of `bytes` to the device side, or ends the writer process.
void writeAllOrExit(int master, const std::string& bytes);

// The receive file chosen as a user does: box 1059 and its save dialog,
// answered with a new file in the temporary folder named after `stem`. The
// file's path, or empty when the box did not open it.
std::string chooseReceiveFile(CQuillonDlg& dlg, PrintingPrompter& prompter, const std::string& stem);

// The main window, shown, with the port open. Null when the port did not open.
std::unique_ptr<CQuillonDlg> openMainWindow(const PtyPort& port);

// Pumps the window thread's events for `ms` milliseconds.
void pump(int ms);

}  // namespace quillon::bench
