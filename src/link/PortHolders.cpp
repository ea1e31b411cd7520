#include "PortHolders.h"

#include "UucpLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <grp.h>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quillon {
namespace {

bool isPid(const char* name) {
    if (*name == '\0') return false;
    for (const char* c = name; *c; ++c)
        if (*c < '0' || *c > '9') return false;
    return true;
}

bool alive(pid_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string firstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

std::vector<pid_t> lockFilePids(const std::string& devicePath, const std::string& lockFolder) {
    std::vector<pid_t> pids;
    for (const std::string& name : uucpLockNames(devicePath)) {
        std::ifstream in(lockFolder + "/" + name);
        std::stringstream content;
        content << in.rdbuf();
        const pid_t pid = uucpLockPid(content.str());
        if (alive(pid)) pids.push_back(pid);
    }
    return pids;
}

// /proc/locks lines: "1: FLOCK  ADVISORY  WRITE 4711 00:05:123 0 EOF", the
// file as major:minor (hex) of its file system and inode; "1: -> FLOCK ..."
// is a process waiting for the lock, not holding it.
std::vector<pid_t> flockPids(const struct stat& node, const std::string& procRoot) {
    std::vector<pid_t> pids;
    std::ifstream in(procRoot + "/locks");
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string id, kind, mode, access, file;
        long pid = 0;
        if (!(fields >> id >> kind) || kind != "FLOCK") continue;
        if (!(fields >> mode >> access >> pid >> file)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (major == major(node.st_dev) && minor == minor(node.st_dev) && inode == node.st_ino)
            pids.push_back(static_cast<pid_t>(pid));
    }
    return pids;
}

// Calls `each(pid, fd)` for every descriptor under procRoot that is the
// character device `rdev`.
template <class Each>
void forEachOpener(dev_t rdev, const std::string& procRoot, Each&& each) {
    DIR* proc = ::opendir(procRoot.c_str());
    if (!proc) return;
    while (const dirent* p = ::readdir(proc)) {
        if (!isPid(p->d_name)) continue;
        const std::string fdDir = procRoot + "/" + p->d_name + "/fd";
        DIR* fds = ::opendir(fdDir.c_str());
        if (!fds) continue;  // another user's process, to a plain user
        while (const dirent* f = ::readdir(fds)) {
            if (!isPid(f->d_name)) continue;
            struct stat st{};
            if (::stat((fdDir + "/" + f->d_name).c_str(), &st) != 0) continue;
            if (S_ISCHR(st.st_mode) && st.st_rdev == rdev)
                each(static_cast<pid_t>(std::atol(p->d_name)), std::atoi(f->d_name));
        }
        ::closedir(fds);
    }
    ::closedir(proc);
}

bool characterDevice(const std::string& devicePath, struct stat& node) {
    return ::stat(devicePath.c_str(), &node) == 0 && S_ISCHR(node.st_mode);
}

}  // namespace

std::vector<PortHolder> portHolders(const std::string& devicePath, const std::string& lockFolder, int ownFd,
                                    const std::string& procRoot) {
    std::vector<pid_t> pids = lockFilePids(devicePath, lockFolder);
    struct stat node{};
    if (characterDevice(devicePath, node)) {
        const std::vector<pid_t> flocks = flockPids(node, procRoot);
        pids.insert(pids.end(), flocks.begin(), flocks.end());
        const pid_t self = ::getpid();
        forEachOpener(node.st_rdev, procRoot, [&](pid_t pid, int fd) {
            if (!(pid == self && fd == ownFd)) pids.push_back(pid);
        });
    }
    std::sort(pids.begin(), pids.end());
    pids.erase(std::unique(pids.begin(), pids.end()), pids.end());
    std::vector<PortHolder> holders;
    for (const pid_t pid : pids) holders.push_back({pid, firstLine(procRoot + "/" + std::to_string(pid) + "/comm")});
    return holders;
}

bool deviceOpenElsewhere(const std::string& devicePath, int ownFd, const std::string& procRoot) {
    struct stat node{};
    if (!characterDevice(devicePath, node)) return false;
    const pid_t self = ::getpid();
    bool found = false;
    forEachOpener(node.st_rdev, procRoot, [&](pid_t pid, int fd) { found = found || !(pid == self && fd == ownFd); });
    return found;
}

std::string deviceGroup(const std::string& devicePath) {
    struct stat node{};
    if (::stat(devicePath.c_str(), &node) != 0) return {};
    group g{};
    group* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getgrgid_r(node.st_gid, &g, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

}  // namespace quillon
