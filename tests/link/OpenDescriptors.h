#pragma once
// Which descriptor numbers of this process are open on a path, read from
// /proc/self/fd: lets a test see the device's descriptor without a back door
// in the device.
#include <cerrno>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace quillon::test {

inline std::string descriptorTarget(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

inline std::vector<int> descriptorsOpenOn(const std::string& path) {
    std::vector<int> fds;
    DIR* dir = ::opendir("/proc/self/fd");
    if (!dir) return fds;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const int fd = std::stoi(entry->d_name);
        if (fd != ::dirfd(dir) && descriptorTarget(fd) == path) fds.push_back(fd);
    }
    ::closedir(dir);
    return fds;
}

}  // namespace quillon::test
