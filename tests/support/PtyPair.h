#pragma once
// A pseudo-terminal pair standing in for a serial port and the device on its
// other end: the code under test opens the slave by its path, the test plays
// the device on the master. A scratch lock folder of its own stands in for
// /run/lock, so no test touches the system's lock files.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace quillon::test {

// Waits that only guard against a hang; a passing test never reaches them.
constexpr int kGuardMs = 10000;

class PtyPair {
public:
    PtyPair() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) {
            ADD_FAILURE() << "no pseudo-terminal: errno " << errno;
            return;
        }
        char name[128];
        if (::ptsname_r(m_master, name, sizeof name) != 0) {
            ADD_FAILURE() << "ptsname_r: errno " << errno;
            return;
        }
        m_slavePath = name;
        std::string folder = (std::filesystem::temp_directory_path() / "quillon-lock-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) ADD_FAILURE() << "mkdtemp: errno " << errno;
        else m_lockFolder = folder;
    }
    ~PtyPair() {
        closeMaster();
        std::error_code ignored;
        if (!m_lockFolder.empty()) std::filesystem::remove_all(m_lockFolder, ignored);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int master() const { return m_master; }
    const std::string& slavePath() const { return m_slavePath; }
    const std::string& lockFolder() const { return m_lockFolder; }

    // The device goes away: the slave is hung up.
    void closeMaster() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }

    // The device sends `bytes`.
    void send(std::string_view bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t r = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (r > 0) {
                done += static_cast<std::size_t>(r);
            } else if (r < 0 && errno == EAGAIN) {
                pollfd p{m_master, POLLOUT, 0};
                ASSERT_GT(::poll(&p, 1, kGuardMs), 0) << "master never writable";
            } else if (!(r < 0 && errno == EINTR)) {
                FAIL() << "write to master: errno " << errno;
            }
        }
    }

    // What the device received, exactly n bytes.
    std::string receive(std::size_t n) {
        std::string got;
        char buf[4096];
        while (got.size() < n) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, kGuardMs) <= 0) {
                ADD_FAILURE() << "master received " << got.size() << " of " << n << " bytes";
                break;
            }
            const ssize_t r = ::read(m_master, buf, std::min(sizeof buf, n - got.size()));
            if (r > 0) got.append(buf, static_cast<std::size_t>(r));
            else if (!(r < 0 && (errno == EAGAIN || errno == EINTR))) break;
        }
        return got;
    }

private:
    int m_master = -1;
    std::string m_slavePath;
    std::string m_lockFolder;
};

}  // namespace quillon::test
