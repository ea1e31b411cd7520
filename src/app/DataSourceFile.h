#pragma once
// The data source: a file whose start is loaded into the send area and whose
// last-write time tells, at each send, whether it changed since it was
// loaded. Toolkit-free, so the loading rules are tested without widgets.
#include "SendAreaLimit.h"

#include <cstdint>
#include <string>

namespace quillon {

class DataSourceFile {
public:
    // The send area takes at most this many bytes of the file.
    static constexpr std::size_t kMaxBytes = kSendAreaBytes;

    struct Content {
        // The first kMaxBytes bytes, up to the first zero byte if they hold
        // one; they enter the send area as they are (AreaText.h).
        std::string text;
        // The file holds more than kMaxBytes bytes; the rest is not used.
        bool cut = false;
    };

    // Opens `path` (in the file system's encoding) for reading. Neither the
    // open nor a read waits: a FIFO without a writer or a terminal someone
    // picked as "所有文件" gives what it holds at once, never a window that
    // hangs.
    explicit DataSourceFile(const std::string& path);
    ~DataSourceFile();
    DataSourceFile(const DataSourceFile&) = delete;
    DataSourceFile& operator=(const DataSourceFile&) = delete;

    // 0 when the file is open, else the errno of the refusal.
    int error() const { return m_error; }
    // The last-write time in seconds since the epoch; 0 when not open.
    std::int64_t lastWrite() const;
    // The file's size says, before anything is read, that it holds more than
    // kMaxBytes bytes. False for a file without a size (a FIFO, a device),
    // whose read alone tells (Content::cut).
    bool sizeAboveMax() const;
    // Reads the start of the file; once per object. 0, or the errno of a
    // failed read.
    int read(Content& content);

private:
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace quillon
