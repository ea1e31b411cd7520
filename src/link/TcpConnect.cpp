#include "TcpConnect.h"

#include "ThreadName.h"
#include "WakeSignal.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

// What a wait for the connection's progress came to.
struct Waited {
    short revents = 0;  // what `fd` showed; 0 with `error` 0 on the deadline
    int error = 0;      // ECANCELED, or the errno of a failed poll
};

// Waits for `fd` to show `events`, for `cancel` or for the deadline. A
// failed poll is said as itself: read as the deadline it would show the
// user a timeout that never happened.
Waited waitFor(int fd, short events, WakeSignal& cancel, Clock::time_point deadline) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {cancel.fd(), POLLIN, 0}};
        const int r = ::poll(fds, 2, msLeft(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return {0, errno};
        if (fds[1].revents & POLLIN) return {0, ECANCELED};
        if (r == 0) return {};
        return {fds[0].revents, 0};
    }
}

// The resolver's answer, shared with the thread that asks it, so a thread
// left behind by a cancelled attempt writes into memory that still exists.
struct Lookup {
    std::mutex mutex;
    bool done = false;
    int gaiError = 0;
    int systemError = 0;
    addrinfo* result = nullptr;
    WakeSignal finished;
    ~Lookup() {
        if (result) ::freeaddrinfo(result);
    }
};

addrinfo hintsFor(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    // No AI_ADDRCONFIG: it counts no loopback address, so on a machine
    // whose only network is loopback "localhost" would not resolve. An
    // address of a family the machine lacks fails at once and the next is
    // tried.
    hints.ai_flags = AI_NUMERICSERV | flags;
    return hints;
}

// A numeric address resolves at once, without a thread; a name may take the
// name server's time.
int resolve(const std::string& host, std::uint16_t port, WakeSignal& cancel, Clock::time_point deadline,
            std::shared_ptr<Lookup>& lookup) {
    const std::string service = std::to_string(port);
    lookup = std::make_shared<Lookup>();
    const addrinfo numericHints = hintsFor(AI_NUMERICHOST);
    if (::getaddrinfo(host.c_str(), service.c_str(), &numericHints, &lookup->result) == 0) return 0;
    lookup->result = nullptr;
    std::thread([lookup, host, service] {
        nameThisThread("net-resolve");
        const addrinfo hints = hintsFor(0);
        addrinfo* result = nullptr;
        const int r = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
        const int systemError = errno;
        std::lock_guard lock(lookup->mutex);
        lookup->gaiError = r;
        lookup->systemError = systemError;
        lookup->result = r == 0 ? result : nullptr;
        lookup->done = true;
        lookup->finished.notify();
    }).detach();
    if (const Waited w = waitFor(lookup->finished.fd(), POLLIN, cancel, deadline); w.error != 0) return w.error;
    std::lock_guard lock(lookup->mutex);
    if (!lookup->done) return ETIMEDOUT;
    if (lookup->gaiError != 0) return resolveError(lookup->gaiError, lookup->systemError);
    return lookup->result ? 0 : ENOENT;
}

int connectOne(const addrinfo& a, WakeSignal& cancel, Clock::time_point deadline, int& error) {
    const int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    // Before the connection, so the first segment already goes without delay.
    if (int e = tuneConnection(fd)) {
        ::close(fd);
        error = e;
        return -1;
    }
    int r;
    while ((r = ::connect(fd, a.ai_addr, a.ai_addrlen)) != 0 && errno == EINTR) {
    }
    if (r != 0 && errno != EINPROGRESS) {
        error = errno;
        ::close(fd);
        return -1;
    }
    if (r != 0) {
        const Waited w = waitFor(fd, POLLOUT, cancel, deadline);
        if (w.revents == 0) {
            error = w.error != 0 ? w.error : ETIMEDOUT;
            ::close(fd);
            return -1;
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0) soError = errno;
        if (soError != 0) {
            error = soError;
            ::close(fd);
            return -1;
        }
    }
    error = 0;
    return fd;
}

}  // namespace

int resolveError(int gaiError, int systemError) {
    switch (gaiError) {
    case 0:
        return 0;
    case EAI_SYSTEM:
        return systemError != 0 ? systemError : ENOENT;
    case EAI_MEMORY:
        return ENOMEM;
    default:
        // EAI_NONAME, EAI_NODATA, EAI_ADDRFAMILY, EAI_FAIL, EAI_AGAIN (the
        // name server could not be asked): the name does not lead anywhere.
        return ENOENT;
    }
}

int tuneConnection(int fd) {
    const int on = 1;
    const int idle = kKeepIdleSeconds;
    const int interval = kKeepIntervalSeconds;
    const int count = kKeepCount;
    const unsigned userTimeout = static_cast<unsigned>(kUserTimeout.count());
    if (::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0 ||
        ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count) != 0 ||
        ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, sizeof userTimeout) != 0)
        return errno;
    return 0;
}

int connectTcp(const std::string& host, std::uint16_t port, std::chrono::milliseconds limit, WakeSignal& cancel,
               int& error) {
    const Clock::time_point deadline = Clock::now() + limit;
    std::shared_ptr<Lookup> lookup;
    if (int e = resolve(host, port, cancel, deadline, lookup)) {
        error = e;
        return -1;
    }
    // The last address's refusal is the one reported; a name with an IPv6
    // and an IPv4 address where only one listens connects to that one.
    int last = ENOENT;
    for (const addrinfo* a = lookup->result; a; a = a->ai_next) {
        const int fd = connectOne(*a, cancel, deadline, last);
        if (fd >= 0) {
            error = 0;
            return fd;
        }
        if (last == ECANCELED || Clock::now() >= deadline) break;
    }
    error = last == ENETUNREACH ? EHOSTUNREACH : last;
    return -1;
}

}  // namespace quillon
