#pragma once
// Ends the program as its close box would when the process is asked to end
// with SIGTERM (a session's logout, a service manager, `kill`) or SIGINT
// (Ctrl+C in the terminal it was started from): the main window closes, so
// both workers stop through the normal shutdown, instead of the process
// dying under them.
//
// The handler only writes a byte into a pipe; the window thread reads it
// through a socket notifier and does the closing. One instance at a time;
// its destructor restores the dispositions it found.
#include <QObject>
#include <QTimer>
#include <signal.h>

class QSocketNotifier;
class QWidget;

namespace quillon {

class SignalCloser : public QObject {
    Q_OBJECT

public:
    // `mainWindow` runs its own modal loop, entered after this is made.
    explicit SignalCloser(QWidget& mainWindow);
    ~SignalCloser() override;
    SignalCloser(const SignalCloser&) = delete;
    SignalCloser& operator=(const SignalCloser&) = delete;

private:
    void onSignalled();
    void closeStep();

    QWidget& m_main;
    // The nesting depth of the main window's own event loop.
    int m_mainLoopLevel;
    int m_pipe[2] = {-1, -1};
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_retry;
    struct sigaction m_oldTerm {};
    struct sigaction m_oldInt {};
};

}  // namespace quillon
