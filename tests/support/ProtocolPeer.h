#pragma once
// A server the test plays by hand on loopback: it listens, takes one
// connection, and reads and writes raw bytes on it, so a test sees exactly
// what the network device puts on the wire and can answer as any server
// would (or would not). Waits have a guard so a failing test does not hang.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::test {

class ProtocolPeer {
public:
    static constexpr int kGuardMs = 10000;

    explicit ProtocolPeer(int backlog = 4) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listener, backlog) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            ADD_FAILURE() << "no listening socket: errno " << errno;
        m_port = ntohs(a.sin_port);
    }
    ~ProtocolPeer() {
        closeConnection();
        if (m_listener >= 0) ::close(m_listener);
    }
    ProtocolPeer(const ProtocolPeer&) = delete;
    ProtocolPeer& operator=(const ProtocolPeer&) = delete;

    std::uint16_t port() const { return m_port; }
    int listener() const { return m_listener; }
    int connection() const { return m_fd; }

    // Takes the next connection; false when none came within the guard.
    bool accept() {
        pollfd p{m_listener, POLLIN, 0};
        if (::poll(&p, 1, kGuardMs) <= 0) return false;
        closeConnection();
        m_fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        const int on = 1;
        if (m_fd >= 0) ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return m_fd >= 0;
    }

    void send(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t r = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (r > 0) {
                done += static_cast<std::size_t>(r);
            } else if (r < 0 && errno == EAGAIN) {
                pollfd p{m_fd, POLLOUT, 0};
                ASSERT_GT(::poll(&p, 1, kGuardMs), 0) << "the device never took more";
            } else if (!(r < 0 && errno == EINTR)) {
                FAIL() << "send to the device: errno " << errno;
            }
        }
    }

    // Exactly n bytes, or what came within the guard.
    std::string receive(std::size_t n) {
        std::string got;
        char buf[65536];
        while (got.size() < n) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, kGuardMs) <= 0) {
                ADD_FAILURE() << "received " << got.size() << " of " << n << " bytes";
                break;
            }
            const ssize_t r = ::recv(m_fd, buf, std::min(sizeof buf, n - got.size()), 0);
            if (r > 0) got.append(buf, static_cast<std::size_t>(r));
            else if (r == 0) break;
            else if (errno != EAGAIN && errno != EINTR) break;
        }
        return got;
    }

    // Whatever arrives within `ms` (for a test that shows nothing was sent).
    std::string receiveFor(int ms) {
        std::string got;
        char buf[4096];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return got;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return got;
            const ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
            if (r <= 0) return got;
            got.append(buf, static_cast<std::size_t>(r));
        }
    }

    // Waits for the end of the device's sending (FIN): true when it came,
    // after `before` collects whatever came ahead of it.
    bool waitEnd(std::string* before = nullptr) {
        char buf[4096];
        for (;;) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, kGuardMs) <= 0) return false;
            const ssize_t r = ::recv(m_fd, buf, sizeof buf, 0);
            if (r == 0) return true;
            if (r < 0 && errno == ECONNRESET) return true;
            if (r > 0 && before) before->append(buf, static_cast<std::size_t>(r));
        }
    }

    void closeConnection() {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_listener = -1;
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

}  // namespace quillon::test
