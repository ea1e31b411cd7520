#include "DataSourceFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillon {

DataSourceFile::DataSourceFile(const std::string& path) {
    // O_NONBLOCK only matters for FIFOs and devices; regular files ignore it.
    while ((m_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) < 0 && errno == EINTR) {
    }
    if (m_fd < 0) m_error = errno;
}

DataSourceFile::~DataSourceFile() {
    if (m_fd >= 0) ::close(m_fd);
}

std::int64_t DataSourceFile::lastWrite() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return 0;
    return static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

bool DataSourceFile::sizeAboveMax() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return static_cast<std::uint64_t>(st.st_size) > kMaxBytes;
}

int DataSourceFile::read(Content& content) {
    if (m_fd < 0) return m_error;
    // One byte more than is used tells whether the file is longer; reading
    // rather than asking for its size also serves files that have none.
    std::string bytes(kMaxBytes + 1, '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t r = ::read(m_fd, bytes.data() + got, bytes.size() - got);
        if (r < 0 && errno == EINTR) continue;
        // EAGAIN: a FIFO or a device with nothing to give now.
        if (r == 0 || (r < 0 && errno == EAGAIN)) break;
        if (r < 0) return errno;
        got += static_cast<std::size_t>(r);
    }
    content.cut = got > kMaxBytes;
    bytes.resize(content.cut ? kMaxBytes : got);
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos) bytes.resize(zero);
    content.text = std::move(bytes);
    return 0;
}

}  // namespace quillon
