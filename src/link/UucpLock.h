#pragma once
// UUCP lock files: how serial programs on Linux tell each other that a port
// is taken. Terminal programs, dialers and uucp leave a file LCK..<device> in
// a common folder (/run/lock, or /var/lock where there is no /run) that holds
// the PID of the process using the port. They do not look at flock() or at
// the tty's exclusive flag, so without such a file of ours they would open a
// port we hold, and without honouring theirs we would open one they hold.
//
// A lock file whose PID is alive marks the port as taken. One whose process
// is gone (its owner crashed or was killed) is stale and is removed. A file
// that names no PID readably counts as taken and is left alone: it may be
// one that another program has created and not yet written.
//
// Our own file is written whole and then linked into place, so no reader
// ever meets it empty, and it is removed only while it is still the file we
// linked and still names us. Where the folder is missing or not writable for
// this user, the port opens without a lock file of ours: the file is a
// courtesy to other programs, and flock() and the exclusive flag still guard
// the port.
//
// A port opened through a symbolic link (socat's /dev/ttyV0 -> /dev/pts/3)
// is locked under the name it was opened by, LCK..ttyV0, which is what other
// programs given that port name write; a lock file under the name of the
// link's target (LCK..pts_3) is honoured as well.
#include <string>
#include <string_view>
#include <vector>
#include <sys/types.h>

namespace quillon {

// /run/lock, or /var/lock on a system without /run/lock.
std::string systemLockFolder();

// The lock file's name for a device path: "LCK.." and the path below /dev
// with every '/' made '_' ("/dev/ttyUSB0": "LCK..ttyUSB0", "/dev/pts/3":
// "LCK..pts_3"); for a path outside /dev, its last component (a fake tree's
// ".../dev/ttyV0": "LCK..ttyV0"). It never holds a '/', so it cannot leave
// the lock folder. Empty for a path that ends in '/'.
std::string uucpLockName(const std::string& devicePath);

// The lock files that speak for a device path: its own name, and for a
// path that is a symbolic link, the name of the link's target as well.
std::vector<std::string> uucpLockNames(const std::string& devicePath);

// The PID a lock file's content names, read leniently: blanks before the
// digits, leading zeros, and a line break or anything after a blank are
// accepted. 0 when the content names no PID (empty, not digits, zero, out of
// range).
pid_t uucpLockPid(std::string_view content);

// The content other programs write and expect: the PID right-aligned in ten
// characters and a line break.
std::string uucpLockContent(pid_t pid);

// The lock files of one open port.
class UucpLock {
public:
    UucpLock() = default;
    ~UucpLock() { release(); }
    UucpLock(UucpLock&& other) noexcept;
    UucpLock& operator=(UucpLock&& other) noexcept;
    UucpLock(const UucpLock&) = delete;
    UucpLock& operator=(const UucpLock&) = delete;

    // Honours the lock files in `folder` for `devicePath` and writes ours:
    // EBUSY when one counts as taken, else 0 (with a file of ours, or without
    // where the folder does not let us write one). Stale files are removed.
    int acquire(const std::string& folder, const std::string& devicePath);
    // Removes our file, if it is still ours.
    void release();
    // Our file's path; empty while we hold none.
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    pid_t m_pid = 0;
};

}  // namespace quillon
