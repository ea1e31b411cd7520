/*
 * Forks a child that takes a port by lock file, flock or TIOCEXCL and reports one byte over a
 * pipe. The constructor waits for that byte, so the port is held once the object exists, or the
 * test has a failure recorded. The destructor kills and reaps the child.
 */
#pragma once
// A child process that holds a port the way another program would, named
// "portholder" so that tests can tell it by its name. It stays until the
// object goes (SIGKILL).
#include "UucpLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillon::test {

enum class HoldBy { LockFile, Flock, ExclusiveFlag };

class HolderChild {
public:
    static constexpr const char* kName = "portholder";

    HolderChild(HoldBy how, const std::string& devicePath, const std::string& lockFolder) {
        int ready[2];
        if (::pipe(ready) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::prctl(PR_SET_NAME, kName);
            char ok = 1;
            if (how == HoldBy::LockFile) {
                std::ofstream(lockFolder + "/" + uucpLockName(devicePath)) << uucpLockContent(::getpid());
            } else {
                const int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
                if (fd < 0) ok = 0;
                else if (how == HoldBy::Flock && ::flock(fd, LOCK_EX | LOCK_NB) != 0) ok = 0;
                else if (how == HoldBy::ExclusiveFlag && ::ioctl(fd, TIOCEXCL) != 0) ok = 0;
            }
            (void)!::write(ready[1], &ok, 1);
            // Never returns into the test's code, and keeps the descriptor open, on which the
            // flock depends.
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char ok = 0;
        // The parent's write end is closed by now, so a child that dies early gives end of file
        // instead of blocking this read.
        const bool told = ::read(ready[0], &ok, 1) == 1;
        ::close(ready[0]);
        if (!told || ok != 1) ADD_FAILURE() << "the child could not hold the port";
    }
    ~HolderChild() {
        // After a failed pipe or fork the PID is -1, and kill(-1) would signal every process it
        // may.
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGKILL);
        int status = 0;
        ::waitpid(m_pid, &status, 0);
    }
    // A copy would kill and reap the same PID a second time.
    HolderChild(const HolderChild&) = delete;
    HolderChild& operator=(const HolderChild&) = delete;

    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

}  // namespace quillon::test
