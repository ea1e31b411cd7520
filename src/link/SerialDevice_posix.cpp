// The serial device on a POSIX terminal (Linux): one non-blocking descriptor
// shared by every thread, with an eventfd that markClosing() raises so that
// waits on the descriptor end at once.
#include "IoctlRetry.h"
#include "ModemIo.h"
#include "SerialDevice.h"
#include "LowLatency.h"
#include "PortHolders.h"
#include "TermiosIo.h"
#include "UucpLock.h"
#include "WakeSignal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <shared_mutex>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

// Pseudo-terminals by the majors the kernel reserves for them
// (Documentation/admin-guide/devices.txt): 2 and 3 for the old BSD pairs,
// 128-135 and 136-143 for Unix98 masters and slaves. TIOCGPTN would only
// recognise a master; virtual ports such as socat's links are slaves.
bool isPseudoTerminal(int fd) {
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    const unsigned m = major(st.st_rdev);
    return m == 2 || m == 3 || (m >= 128 && m <= 143);
}

// The poll timeout still left before `deadline`; -1 stays "no limit".
int remainingMs(int timeoutMs, Clock::time_point deadline) {
    if (timeoutMs < 0) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::max<long long>(left, 0));
}

class PosixSerialDevice final : public SerialDevice {
public:
    PosixSerialDevice(std::string path, int fd, int closingFd, bool pseudoTerminal, UucpLock lock,
                      SerialInfoIo& serialInfo)
        : m_path(std::move(path)), m_fd(fd), m_closingFd(closingFd), m_pseudoTerminal(pseudoTerminal),
          m_lock(std::move(lock)), m_serialInfo(serialInfo), m_lowLatencySet(setLowLatency(serialInfo, fd)) {}

    ~PosixSerialDevice() override {
        // A device dropped without being marked (a refused opening) lets the
        // port go the same way.
        markClosing();
        discardUnsentIfLast();
        ::close(m_fd);
        ::close(m_closingFd);
    }

    int applySettings(const LineSettings& settings) override {
        std::lock_guard lock(m_settingsMutex);
        return touchTty([&] { return noteHangUp(writeLineSettings(m_fd, settings, m_pseudoTerminal)); });
    }

    int readSettings(LineSettings& settings) override {
        if (closing()) return ECANCELED;
        return noteHangUp(readLineSettings(m_fd, settings));
    }

    int setParityAfterDrain(std::uint8_t parity) override {
        if (int e = drain()) return e;
        std::lock_guard lock(m_settingsMutex);
        return touchTty([&] { return noteHangUp(writeParity(m_fd, parity, m_pseudoTerminal)); });
    }

    int queued(int& count) override {
        count = 0;
        if (closing()) return ECANCELED;
        return noteHangUp(ioctlRetry(m_fd, FIONREAD, &count));
    }

    ssize_t readQueued(void* buffer, std::size_t n) override {
        std::shared_lock lock(m_ttyMutex);
        if (closing()) return -ECANCELED;
        for (;;) {
            const ssize_t r = ::read(m_fd, buffer, n);
            if (r >= 0) return r;
            if (errno == EINTR) continue;
            if (errno == EAGAIN) return 0;
            return -noteHangUp(errno);
        }
    }

    int writeAll(const void* buffer, std::size_t n, std::size_t& written) override {
        written = 0;
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        while (written < n) {
            ssize_t r;
            {
                std::shared_lock lock(m_ttyMutex);
                if (closing()) return ECANCELED;
                r = ::write(m_fd, bytes + written, n - written);
            }
            if (r > 0) {
                written += static_cast<std::size_t>(r);
                continue;
            }
            if (r < 0 && errno == EINTR) continue;
            if (r < 0 && errno != EAGAIN) return noteHangUp(errno);
            // Output queue full: wait for room or for the close. A hang-up
            // also ends the wait; the next write then reports it.
            pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_closingFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 && errno != EINTR) return errno;
        }
        return 0;
    }

    // tcdrain alone can block for good: it waits, without a limit and
    // deaf to anything but signals, until the driver's buffer is empty, which
    // never happens while hardware flow control holds the line. So the
    // driver's buffer is watched through TIOCOUTQ in waits that markClosing()
    // ends; tcdrain then only waits for the transmitter itself to empty its
    // FIFO, which serial drivers bound by the FIFO's time on the wire.
    int drain() override {
        for (;;) {
            if (closing()) return ECANCELED;
            int pending = 0;
            if (int e = noteHangUp(ioctlRetry(m_fd, TIOCOUTQ, &pending))) return e;
            if (pending <= 0) break;
            pollfd closingFd{m_closingFd, POLLIN, 0};
            ::poll(&closingFd, 1, drainPollMs(pending));
        }
        if (closing()) return ECANCELED;
        while (::tcdrain(m_fd) != 0) {
            if (errno != EINTR) return noteHangUp(errno);
        }
        return 0;
    }

    int outputQueued(int& count) override {
        count = 0;
        if (m_hungUp.load()) return EIO;
        return noteHangUp(ioctlRetry(m_fd, TIOCOUTQ, &count));
    }

    int purgeInput() override {
        return touchTty([&] {
            while (::tcflush(m_fd, TCIFLUSH) != 0) {
                if (errno != EINTR) return noteHangUp(errno);
            }
            return 0;
        });
    }

    bool waitReadable(int timeoutMs) override {
        return wait(-1, timeoutMs);
    }

    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        return wait(wake.fd(), timeoutMs);
    }

    bool waitHangUp(WakeSignal& wake) override {
        for (;;) {
            if (closing()) return false;
            if (m_hungUp.load()) return true;
            // No events asked for: poll() reports a hang-up (and an error)
            // whatever is asked, and nothing else.
            pollfd fds[3] = {{m_fd, 0, 0}, {m_closingFd, POLLIN, 0}, {wake.fd(), POLLIN, 0}};
            if (::poll(fds, 3, -1) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) m_hungUp.store(true);
            return m_hungUp.load() && !closing();
        }
    }

    void markClosing() override {
        {
            // Waits for a call that is changing the tty; none starts after.
            std::unique_lock lock(m_ttyMutex);
            if (m_closing.exchange(true)) return;
        }
        const std::uint64_t one = 1;
        while (::write(m_closingFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
        // The port is let go now rather than when the last user drops the
        // device, so that it can be opened again at once: a worker may hold
        // this opening for a while yet (waiting for the window thread, say),
        // and until then the flock, the lock file and the exclusive flag
        // would refuse the next opening with EBUSY. Nothing of this opening
        // touches the tty any more, so these are the last changes it makes;
        // once the next opening has the tty, they would hit its session.
        // Output already written is not among them: it still leaves while
        // the device is held (see discardUnsentIfLast()).
        // A break still running when the port closes would otherwise hold the
        // line at space for good: its end is refused from here on.
        if (m_breakOn.load()) writeBreak(m_fd, false);
        if (m_lowLatencySet) restoreLowLatency(m_serialInfo, m_fd);
        // A pseudo-terminal slave keeps its state while the master is open, so
        // without this the next opener who is not root would get EBUSY.
        ::ioctl(m_fd, TIOCNXCL);
        ::flock(m_fd, LOCK_UN);
        m_lock.release();
    }

    bool closing() const override {
        return m_closing.load();
    }

    int setModemLines(unsigned lines, bool on) override {
        return touchTty([&] { return noteHangUp(writeModemLines(m_fd, lines, on)); });
    }

    int readModemLines(unsigned& lines) override {
        lines = 0;
        if (closing()) return ECANCELED;
        return noteHangUp(fetchModemLines(m_fd, lines));
    }

    int setBreak(bool on) override {
        return touchTty([&] {
            const int e = noteHangUp(writeBreak(m_fd, on));
            if (e == 0) m_breakOn.store(on);
            return e;
        });
    }

    // Only looks, so it goes without m_ttyMutex: markClosing() must never
    // wait for it.
    int waitModemLineChange(unsigned lines) override {
        if (closing()) return ECANCELED;
        const int e = awaitModemLineChange(m_fd, lines);
        if (closing()) return ECANCELED;
        return noteHangUp(e);
    }

    int readModemLineCounts(ModemLineCounts& counts) override {
        counts = {};
        if (closing()) return ECANCELED;
        return noteHangUp(fetchModemLineCounts(m_fd, counts));
    }

private:
    // A tty's last close waits until pending output has drained (up to the
    // driver's closing_wait, 30 s by default), and whichever thread lets go
    // last would block in it. By now the bytes have had their time (the
    // closer waits for them, PortDrain.h), so what is still unsent is
    // discarded. Not when another descriptor has the tty open: the unsent
    // bytes may be the next opening's (this program's or another's), and
    // this close, not the tty's last, does not wait anyway.
    void discardUnsentIfLast() {
        int pending = 0;
        if (m_hungUp.load() || ioctlRetry(m_fd, TIOCOUTQ, &pending) != 0 || pending <= 0) return;
        if (deviceOpenElsewhere(m_path, m_fd)) return;
        ::ioctl(m_fd, TCFLSH, TCOFLUSH);
    }

    // Runs a call that changes the tty (its queues or settings) while this
    // opening still owns it: ECANCELED once markClosing() has begun.
    template <class Call>
    int touchTty(Call&& call) {
        std::shared_lock lock(m_ttyMutex);
        if (closing()) return ECANCELED;
        return call();
    }

    // EIO is how a vanished device answers every call from then on.
    int noteHangUp(int error) {
        if (error == EIO) m_hungUp.store(true);
        return error;
    }

    // Time for `pending` bytes to leave at the current rate (10 bit times
    // each), at least 1 ms and at most 100 ms between looks.
    int drainPollMs(int pending) {
        LineSettings s;
        long long ms = 100;
        if (readLineSettings(m_fd, s) == 0 && s.baudRate > 0)
            ms = static_cast<long long>(pending) * 10 * 1000 / s.baudRate;
        return static_cast<int>(std::clamp<long long>(ms, 1, 100));
    }

    bool wait(int wakeFd, int timeoutMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
        for (;;) {
            if (closing()) return false;
            // Once the hang-up has been reported the descriptor is left out:
            // poll() would report it again at once, for ever.
            const bool watchDevice = !m_hungUp.load();
            pollfd fds[3] = {{watchDevice ? m_fd : -1, POLLIN, 0},
                             {m_closingFd, POLLIN, 0},
                             {wakeFd, POLLIN, 0}};
            const int r = ::poll(fds, 3, remainingMs(timeoutMs, deadline));
            if (r < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if (r == 0) return false;
            if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                m_hungUp.store(true);
                return !closing();
            }
            return (fds[0].revents & POLLIN) != 0 && !closing();
        }
    }

    const std::string m_path;
    const int m_fd;
    const int m_closingFd;
    const bool m_pseudoTerminal;
    UucpLock m_lock;
    SerialInfoIo& m_serialInfo;
    // The low-latency flag was set by this opening, to be cleared at close.
    const bool m_lowLatencySet;
    std::atomic<bool> m_closing{false};
    std::atomic<bool> m_hungUp{false};
    // A break started and not yet ended; markClosing() ends it.
    std::atomic<bool> m_breakOn{false};
    std::mutex m_settingsMutex;
    // Held shared by every call that changes the tty through m_fd (read,
    // write, flush, settings) and exclusively by markClosing(): once that
    // has set m_closing, no such call is in progress or can begin. Calls
    // that only look (poll, FIONREAD, TIOCOUTQ, tcdrain's wait) go without.
    std::shared_mutex m_ttyMutex;
};

int refuse(int fd, UucpLock& lock, int error) {
    lock.release();
    ::close(fd);
    return error;
}

// Everything after open() that makes the descriptor ours: the refusal's errno,
// or 0. Other openers are seen three ways, since programs mark a port as
// theirs in different ways: flock() refuses a second opener whoever it is,
// root included; a UUCP lock file names a process of a program that takes no
// flock (UucpLock.h); TIOCEXCL makes the kernel refuse other opens (EBUSY at
// open()) before they reach us, except root's.
int claim(int fd, const std::string& path, const std::string& lockFolder, UucpLock& lock) {
    // Before anything else, so a tty ioctl never reaches a file or device
    // that is not a terminal, and no lock file is written for one.
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return errno;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return EBUSY;
        if (errno != EINTR) return errno;
    }
    if (int e = lock.acquire(lockFolder, path)) return e;
    // The exclusive flag may already be set; only root gets this far past
    // it. It outlives the process that set it while another party keeps the
    // tty open (socat holds the master side of its pseudo-terminals), so a
    // killed or crashed opener would otherwise lock the port for good. A set
    // flag is therefore taken over only when no other process has the device
    // open: then its setter is gone. A live program that set it and took no
    // other lock still has the device open, and is refused like the others.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0 && deviceOpenElsewhere(path, fd)) return EBUSY;
    if (::ioctl(fd, TIOCEXCL) != 0) return errno;
    if (int e = setRawMode(fd)) {
        ::ioctl(fd, TIOCNXCL);
        return e;
    }
    return 0;
}

}  // namespace

std::shared_ptr<SerialDevice> openSerialDevice(const std::string& path, const std::string& lockFolder, int& error) {
    return openSerialDevice(path, lockFolder, error, systemSerialInfo());
}

std::shared_ptr<SerialDevice> openSerialDevice(const std::string& path, const std::string& lockFolder, int& error,
                                               SerialInfoIo& serialInfo) {
    // O_NONBLOCK also keeps open() from waiting for carrier detect on a port
    // whose CLOCAL is still clear; O_NOCTTY keeps the port from becoming the
    // controlling terminal (and sending us SIGHUP).
    int fd;
    while ((fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    UucpLock lock;
    if (int e = claim(fd, path, lockFolder, lock)) {
        error = refuse(fd, lock, e);
        return nullptr;
    }
    const int closingFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (closingFd < 0) {
        const int e = errno;
        ::ioctl(fd, TIOCNXCL);
        error = refuse(fd, lock, e);
        return nullptr;
    }
    error = 0;
    return std::make_shared<PosixSerialDevice>(path, fd, closingFd, isPseudoTerminal(fd), std::move(lock),
                                               serialInfo);
}

}  // namespace quillon
