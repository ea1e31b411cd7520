#pragma once
// Who holds a port that refused to open, and why a user may not open one.
//
// Serial programs mark a port as theirs three ways, and a refusal with EBUSY
// names whoever shows up in any of them: a UUCP lock file naming a live
// process (UucpLock.h), an flock() on the device (listed in /proc/locks by
// the device node's file system and inode), and plainly having the device
// open (a /proc/<pid>/fd entry that is the same character device). The last
// finds programs that take neither lock, ModemManager probing a new modem or
// brltty claiming a USB serial adapter among them; the exclusive flag
// (TIOCEXCL) itself names nobody, so it is traced through the openers.
//
// /proc shows another user's descriptors only to root; as a plain user the
// list may miss them (lock files and /proc/locks are readable by all).
// Everything here only reads; procRoot is a parameter so tests can point it
// at a tree of their own.
#include <string>
#include <sys/types.h>
#include <vector>

namespace quillon {

struct PortHolder {
    pid_t pid = 0;
    std::string name;  // /proc/<pid>/comm: the program's name, at most 15 bytes
    bool operator==(const PortHolder&) const = default;
};

// The processes that hold `devicePath` by a lock file in `lockFolder`, an
// flock, or an open descriptor, each once, in order of PID. `ownFd`, a
// descriptor of this process on the device, is not counted as a holder.
std::vector<PortHolder> portHolders(const std::string& devicePath, const std::string& lockFolder, int ownFd = -1,
                                    const std::string& procRoot = "/proc");

// Whether a process other than this one through `ownFd` has the device open
// at `devicePath` (any descriptor of this process but `ownFd` counts).
bool deviceOpenElsewhere(const std::string& devicePath, int ownFd, const std::string& procRoot = "/proc");

// The name of the group that owns the device node ("dialout"); empty when
// the node or its group cannot be looked up.
std::string deviceGroup(const std::string& devicePath);

}  // namespace quillon
