#pragma once
// ioctl() on a terminal, made again when a signal interrupted it. The modem
// watcher's own wake-up signal (ModemWatcher.h) lands on any thread that
// shares the process's handler, and a tty call it interrupts must not fail
// for it. Not for TIOCMIWAIT: there EINTR is how the wait is ended.
//
// Returns 0 or the errno of the refusal.
#include <cerrno>
#include <sys/ioctl.h>

namespace quillon {

template <class Arg>
int ioctlRetry(int fd, unsigned long request, Arg arg) {
    while (::ioctl(fd, request, arg) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

}  // namespace quillon
