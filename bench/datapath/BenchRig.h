#pragma once
// A pseudo-terminal standing in for a serial port, listed through a port tree
// of its own, and the program's main window opened on it.
#include "CQuillonDlg.h"
#include "Prompter.h"

#include <filesystem>
#include <memory>
#include <string>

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

// The main window, shown, with the port open. Null when the port did not open.
std::unique_ptr<CQuillonDlg> openMainWindow(const PtyPort& port);

// Pumps the window thread's events for `ms` milliseconds.
void pump(int ms);

}  // namespace quillon::bench
