#include "UucpLock.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace quillon {
namespace {

constexpr std::string_view kDevPrefix = "/dev/";
// More than any lock file format holds; a longer file is read this far.
constexpr std::size_t kMaxContent = 128;
// Rounds of look, remove stale, link, when other programs keep taking and
// freeing the port in between; then the port counts as taken.
constexpr int kAttempts = 4;

enum class Found { Nothing, Taken, Stale };

struct LockFile {
    Found found = Found::Nothing;
    dev_t dev = 0;
    ino_t ino = 0;
};

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// kill(pid, 0) asks whether the process exists without signalling it; EPERM
// means it exists and belongs to another user.
bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string readSome(int fd) {
    std::string content(kMaxContent, '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t r = ::read(fd, content.data() + got, content.size() - got);
        if (r > 0) got += static_cast<std::size_t>(r);
        else if (!(r < 0 && errno == EINTR)) break;
    }
    content.resize(got);
    return content;
}

// What the file at `path` says about the port. Symbolic links and what is
// not a regular file are never followed or read (a FIFO would block, a link
// could point anywhere) and count as taken, as does a file this user cannot
// read. A folder this user cannot look into shows nothing.
LockFile inspect(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        struct stat st{};
        const bool there = errno != ENOENT && ::lstat(path.c_str(), &st) == 0;
        return {there ? Found::Taken : Found::Nothing};
    }
    LockFile file{Found::Taken};
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const pid_t pid = uucpLockPid(readSome(fd));
        if (pid > 0 && !alive(pid)) file = {Found::Stale, st.st_dev, st.st_ino};
    }
    ::close(fd);
    return file;
}

// Whether `path` is still the file `inode` names.
bool sameFile(const std::string& path, dev_t dev, ino_t ino) {
    struct stat st{};
    return ::lstat(path.c_str(), &st) == 0 && st.st_dev == dev && st.st_ino == ino;
}

// Removes a stale file unless it was replaced since it was read. False when
// it is still there because this user may not remove it.
bool removeStale(const std::string& path, const LockFile& file) {
    if (!sameFile(path, file.dev, file.ino)) return true;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (r > 0) done += static_cast<std::size_t>(r);
        else if (!(r < 0 && errno == EINTR)) return false;
    }
    return true;
}

}  // namespace

std::string systemLockFolder() {
    struct stat st{};
    if (::stat("/run/lock", &st) == 0 && S_ISDIR(st.st_mode)) return "/run/lock";
    return "/var/lock";
}

std::string uucpLockName(const std::string& devicePath) {
    std::string name;
    if (devicePath.compare(0, kDevPrefix.size(), kDevPrefix) == 0) {
        name = devicePath.substr(kDevPrefix.size());
    } else {
        const auto slash = devicePath.rfind('/');
        name = slash == std::string::npos ? devicePath : devicePath.substr(slash + 1);
    }
    if (name.empty() || name.back() == '/') return {};
    for (char& c : name)
        if (c == '/') c = '_';
    return "LCK.." + name;
}

std::vector<std::string> uucpLockNames(const std::string& devicePath) {
    const std::string ourName = uucpLockName(devicePath);
    if (ourName.empty()) return {};
    std::vector<std::string> names{ourName};
    if (char* target = ::realpath(devicePath.c_str(), nullptr)) {
        const std::string targetName = uucpLockName(target);
        std::free(target);
        if (!targetName.empty() && targetName != ourName) names.push_back(targetName);
    }
    return names;
}

pid_t uucpLockPid(std::string_view content) {
    std::size_t i = 0;
    while (i < content.size() && isBlank(content[i])) ++i;
    long long pid = 0;
    const std::size_t first = i;
    for (; i < content.size() && content[i] >= '0' && content[i] <= '9'; ++i) {
        pid = pid * 10 + (content[i] - '0');
        if (pid > INT_MAX) return 0;
    }
    if (i == first) return 0;
    if (i < content.size() && !isBlank(content[i])) return 0;
    return static_cast<pid_t>(pid);
}

std::string uucpLockContent(pid_t pid) {
    char text[32];
    std::snprintf(text, sizeof text, "%10d\n", static_cast<int>(pid));
    return text;
}

UucpLock::UucpLock(UucpLock&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_dev(other.m_dev), m_ino(other.m_ino), m_pid(other.m_pid) {}

UucpLock& UucpLock::operator=(UucpLock&& other) noexcept {
    if (this != &other) {
        release();
        m_path = std::exchange(other.m_path, {});
        m_dev = other.m_dev;
        m_ino = other.m_ino;
        m_pid = other.m_pid;
    }
    return *this;
}

int UucpLock::acquire(const std::string& folder, const std::string& devicePath) {
    release();
    const std::vector<std::string> names = uucpLockNames(devicePath);
    if (names.empty()) return 0;
    const std::string& ourName = names.front();

    const std::string ourPath = folder + "/" + ourName;
    const pid_t self = ::getpid();
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        bool ourNameFree = true;
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            const LockFile file = inspect(path);
            if (file.found == Found::Taken) return EBUSY;
            if (file.found == Found::Stale && !removeStale(path, file) && path == ourPath) ourNameFree = false;
        }
        // A stale file this user may not remove (someone else's, in a
        // folder with the sticky bit) blocks our name but holds no port.
        if (!ourNameFree) return 0;

        std::string temp = folder + "/LTMP.XXXXXX";
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return 0;
        struct stat st{};
        // mkostemp makes the file 0600; other users' programs must read it.
        const bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, uucpLockContent(self)) && ::fstat(fd, &st) == 0;
        ::close(fd);
        const int linked = written ? ::link(temp.c_str(), ourPath.c_str()) : -1;
        const int linkError = errno;
        ::unlink(temp.c_str());
        if (linked == 0) {
            m_path = ourPath;
            m_dev = st.st_dev;
            m_ino = st.st_ino;
            m_pid = self;
            return 0;
        }
        // Another program took the name since we looked: look again.
        if (!written || linkError != EEXIST) return 0;
    }
    return EBUSY;
}

void UucpLock::release() {
    if (m_path.empty()) return;
    const std::string path = std::exchange(m_path, {});
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat st{};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_dev == m_dev && st.st_ino == m_ino &&
                      uucpLockPid(readSome(fd)) == m_pid;
    ::close(fd);
    if (ours && sameFile(path, m_dev, m_ino)) ::unlink(path.c_str());
}

}  // namespace quillon
