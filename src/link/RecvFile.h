#pragma once
// The receive file: a copy of everything appended to the receive area, at the
// moment it is appended. Opened and closed by the window thread, written by
// both workers.
//
// Thread safety: every member function may be called from any thread. One
// mutex covers the open-state test and the write, and open and close, so a
// write never meets a file that is being closed or has been closed; a close
// waits for a write in progress.
//
// A failed write (a full disk, a removed medium) is not lost silently: the
// first failure since open() is kept and write() returns it once, so the
// worker can have the window report it. The file then takes nothing more
// until it is opened again, so what it holds is always an unbroken prefix of
// what was shown.
#include <mutex>
#include <string>
#include <string_view>

namespace quillon {

class RecvFile {
public:
    RecvFile() = default;
    ~RecvFile();
    RecvFile(const RecvFile&) = delete;
    RecvFile& operator=(const RecvFile&) = delete;

    // Creates the file or empties it; a file already open is closed first.
    // 0, or the errno of the refusal (the file is then closed).
    int open(const std::string& path);
    // 0, or the errno of close(2) (a write-back that failed).
    int close();
    bool isOpen() const;

    // Writes all of `bytes`, retrying short writes. Does nothing when no file
    // is open or after a failure. Returns the errno of the failure when this
    // write is the one that failed, else 0.
    int write(std::string_view bytes);
    // The failure since the last open(), 0 when none.
    int error() const;

private:
    mutable std::mutex m_mutex;
    int m_fd = -1;
    int m_error = 0;
};

}  // namespace quillon
