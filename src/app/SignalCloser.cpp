#include "SignalCloser.h"

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quillon {

namespace {

std::atomic<int> s_writeFd{-1};

extern "C" void onTerminationSignal(int) {
    const int savedErrno = errno;
    const char byte = 1;
    // Non-blocking: a full pipe already holds a wake-up, so a byte that
    // does not fit loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(s_writeFd.load(std::memory_order_relaxed), &byte, 1);
    errno = savedErrno;
}

}  // namespace

SignalCloser::SignalCloser(QWidget& mainWindow)
    : m_main(mainWindow), m_mainLoopLevel(QThread::currentThread()->loopLevel() + 1) {
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default action: the
        // process ends at once, as it always could.
        m_pipe[0] = m_pipe[1] = -1;
        return;
    }
    m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::onSignalled);
    m_retry.setSingleShot(true);
    m_retry.setInterval(10);
    connect(&m_retry, &QTimer::timeout, this, &SignalCloser::closeStep);

    s_writeFd.store(m_pipe[1], std::memory_order_relaxed);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_oldTerm);
    ::sigaction(SIGINT, &action, &m_oldInt);
}

SignalCloser::~SignalCloser() {
    if (m_pipe[1] < 0) return;
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    s_writeFd.store(-1, std::memory_order_relaxed);
    ::close(m_pipe[0]);
    ::close(m_pipe[1]);
}

void SignalCloser::onSignalled() {
    char bytes[16];
    while (::read(m_pipe[0], bytes, sizeof bytes) > 0) {
    }
    closeStep();
}

void SignalCloser::closeStep() {
    // A popup menu or a modal box runs an event loop of its own above the
    // main window's, and the handler that opened it waits on the stack.
    // Closing the main window under it would run the shutdown before that
    // handler has finished; so those close first, and the main window once
    // their loops have returned.
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        m_retry.start();
        return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &m_main) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        m_retry.start();
        return;
    }
    // Also before the main window's loop has started, or while a closed
    // box's loop is still unwinding.
    if (QThread::currentThread()->loopLevel() != m_mainLoopLevel) {
        m_retry.start();
        return;
    }
    m_main.close();
}

}  // namespace quillon
