#include "RecvFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quillon {
namespace {

int closeFd(int fd) {
    // Linux releases the descriptor even when close() reports EINTR, so it
    // is never retried; a report of EINTR is no failure of the data.
    if (::close(fd) != 0 && errno != EINTR) return errno;
    return 0;
}

}  // namespace

RecvFile::~RecvFile() {
    close();
}

int RecvFile::open(const std::string& path) {
    std::lock_guard lock(m_mutex);
    if (m_fd >= 0) {
        closeFd(m_fd);
        m_fd = -1;
    }
    m_error = 0;
    int fd;
    while ((fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666)) < 0 &&
           errno == EINTR) {
    }
    if (fd < 0) return errno;
    m_fd = fd;
    return 0;
}

int RecvFile::close() {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0) return 0;
    const int error = closeFd(m_fd);
    m_fd = -1;
    return error;
}

bool RecvFile::isOpen() const {
    std::lock_guard lock(m_mutex);
    return m_fd >= 0;
}

int RecvFile::write(std::string_view bytes) {
    std::lock_guard lock(m_mutex);
    if (m_fd < 0 || m_error != 0) return 0;
    while (!bytes.empty()) {
        const ssize_t r = ::write(m_fd, bytes.data(), bytes.size());
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) {
            // No file answers a non-empty write with 0; should one, it is
            // taken as a failure rather than retried for ever.
            m_error = r < 0 ? errno : EIO;
            return m_error;
        }
        // A regular file only writes short when the disk fills up; the next
        // write then reports ENOSPC.
        bytes.remove_prefix(static_cast<std::size_t>(r));
    }
    return 0;
}

int RecvFile::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

}  // namespace quillon
