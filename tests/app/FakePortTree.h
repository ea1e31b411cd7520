#pragma once
// A fake sysfs and /dev pair for port discovery: sys/class/tty stays empty
// (no hardware), dev/ holds symbolic links named like virtual ports that
// point at real pseudo-terminals, whose master ends this object keeps open;
// lock/ takes the ports' lock files.
#include "CQuillonDlg.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace quillon::test {

class FakePortTree {
public:
    FakePortTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-ports-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
        m_root = pattern;
        std::filesystem::create_directories(m_root / "sys" / "class" / "tty");
        std::filesystem::create_directories(m_root / "dev");
        std::filesystem::create_directories(m_root / "lock");
    }
    ~FakePortTree() {
        for (const auto& [name, fd] : m_masters) ::close(fd);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    FakePortTree(const FakePortTree&) = delete;
    FakePortTree& operator=(const FakePortTree&) = delete;

    // A new pseudo-terminal listed as dev/<name>.
    void addPty(const std::string& name) {
        const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) throw std::runtime_error("posix_openpt");
        std::filesystem::create_symlink(::ptsname(master), m_root / "dev" / name);
        m_masters[name] = master;
    }
    // Writes to the device side, as the far end of a serial line would.
    bool writeToPeer(const std::string& name, const std::string& bytes) {
        const auto it = m_masters.find(name);
        return it != m_masters.end() &&
               ::write(it->second, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // What the device side has received since the last call, without waiting.
    std::string readFromPeer(const std::string& name) {
        std::string got;
        const auto it = m_masters.find(name);
        if (it == m_masters.end()) return got;
        pollfd p{it->second, POLLIN, 0};
        char buf[4096];
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
            const ssize_t r = ::read(it->second, buf, sizeof buf);
            if (r <= 0) break;
            got.append(buf, static_cast<std::size_t>(r));
        }
        return got;
    }
    // The device side's descriptor (blocking), for writers of their own.
    int peerFd(const std::string& name) const {
        const auto it = m_masters.find(name);
        return it == m_masters.end() ? -1 : it->second;
    }
    // The port vanishes from /dev; its pseudo-terminal stays.
    void removeLink(const std::string& name) { std::filesystem::remove(m_root / "dev" / name); }
    // The device goes away: its side of the pseudo-terminal closes, so the
    // port hangs up as an unplugged adapter's does. The link stays.
    void hangUp(const std::string& name) {
        const auto it = m_masters.find(name);
        if (it == m_masters.end()) return;
        ::close(it->second);
        m_masters.erase(it);
    }
    // A new pseudo-terminal linked under the same name, as socat makes a
    // virtual pair again.
    void plugAgain(const std::string& name) {
        hangUp(name);
        std::error_code ec;
        std::filesystem::remove(m_root / "dev" / name, ec);
        addPty(name);
    }
    // The pseudo-terminal the port's link leads to.
    std::string linkTarget(const std::string& name) const {
        std::error_code ec;
        return std::filesystem::read_symlink(m_root / "dev" / name, ec).string();
    }

    std::string devicePath(const std::string& name) const { return (m_root / "dev" / name).string(); }
    std::string lockFolder() const { return (m_root / "lock").string(); }
    PortRoots roots() const {
        return {(m_root / "sys").string(), (m_root / "dev").string(), lockFolder(), (m_root / "config").string()};
    }

private:
    std::filesystem::path m_root;
    std::map<std::string, int> m_masters;
};

}  // namespace quillon::test
