// Other openers as the terminal device sees them on a pseudo-terminal: UUCP
// lock files of other programs and our own, and an exclusive flag left set
// by an opener that was killed. The port is opened through a symbolic link,
// as socat's virtual ports are.
#include "PtyPair.h"
#include "SerialDevice.h"
#include "UucpLock.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::PtyPair;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// A PID that named a process a moment ago and names none now.
pid_t deadPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return pid;
}

class LinkedPort : public ::testing::Test {
protected:
    void SetUp() override {
        std::string dir = (fs::temp_directory_path() / "quillon-dev-XXXXXX").string();
        ASSERT_NE(::mkdtemp(dir.data()), nullptr);
        m_dev = dir;
        fs::create_symlink(pty.slavePath(), m_dev / "ttyV0");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_dev, ignored);
    }

    std::string port() const { return (m_dev / "ttyV0").string(); }
    std::string devFolder() const { return m_dev.string(); }
    std::string lock(const std::string& name) const { return pty.lockFolder() + "/" + name; }
    // The lock file of the link's target, /dev/pts/N, as other programs name it.
    std::string targetLockName() const { return "LCK..pts_" + pty.slavePath().substr(std::string("/dev/pts/").size()); }

    std::set<std::string> lockFolderEntries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(pty.lockFolder())) names.insert(entry.path().filename());
        return names;
    }

    std::shared_ptr<SerialDevice> open(int& error) const { return openSerialDevice(port(), pty.lockFolder(), error); }

    PtyPair pty;

private:
    fs::path m_dev;
};

struct LockCase {
    const char* what;
    bool underTargetName;         // the file names the link's target, not the port
    std::string (*content)();     // nullptr: no lock file
    int error;
};

void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.what;
}

class LockFiles : public LinkedPort, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LockFiles, ALiveOwnerRefusesAGoneOneIsReplacedOursGoesAtClose) {
    const LockCase& c = GetParam();
    const std::string theirs = lock(c.underTargetName ? targetLockName() : "LCK..ttyV0");
    const std::string content = c.content ? c.content() : std::string();
    if (c.content) writeFile(theirs, content);

    int error = -1;
    auto device = open(error);
    EXPECT_EQ(error, c.error);
    if (c.error != 0) {
        EXPECT_EQ(device, nullptr);
        EXPECT_EQ(readFile(theirs), content) << "left as it was";
        EXPECT_EQ(lockFolderEntries(), std::set<std::string>{fs::path(theirs).filename()});
        return;
    }
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(lockFolderEntries(), std::set<std::string>{"LCK..ttyV0"})
        << "ours under the name the port was opened by, a stale one gone, no scratch file left";
    EXPECT_EQ(readFile(lock("LCK..ttyV0")), uucpLockContent(::getpid()));
    EXPECT_EQ(fs::status(lock("LCK..ttyV0")).permissions() & fs::perms::others_read, fs::perms::others_read)
        << "other users' programs read the PID";
    device.reset();
    EXPECT_TRUE(lockFolderEntries().empty()) << "removed at close";
}

INSTANTIATE_TEST_SUITE_P(
    Table, LockFiles,
    ::testing::Values(
        LockCase{"no lock file", false, nullptr, 0},
        LockCase{"a live process", false, [] { return uucpLockContent(::getpid()); }, EBUSY},
        LockCase{"another user's live process (init)", false, [] { return std::string("1\n"); }, EBUSY},
        LockCase{"a process that is gone", false, [] { return uucpLockContent(deadPid()); }, 0},
        LockCase{"a file not written yet", false, [] { return std::string(); }, EBUSY},
        LockCase{"a live process, under the link target's name", true, [] { return uucpLockContent(::getpid()); }, EBUSY},
        LockCase{"a process that is gone, under the link target's name", true,
                 [] { return std::string(std::to_string(deadPid()) + "\n"); }, 0}));

TEST_F(LinkedPort, WithoutALockFolderToWriteInThePortOpensWithoutALockFile) {
    int error = -1;
    auto device = openSerialDevice(port(), pty.lockFolder() + "/missing", error);
    EXPECT_EQ(error, 0);
    EXPECT_NE(device, nullptr);
    EXPECT_FALSE(fs::exists(pty.lockFolder() + "/missing"));
}

TEST_F(LinkedPort, AStaleLockFileThisUserMayNotRemoveLeavesThePortOpenWithoutOurs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to leave a file that another user may not remove";
    // The lock folder as Debian has it: everyone may create files, only
    // their owner may remove them (sticky bit). A crashed root's file stays.
    ASSERT_EQ(::chmod(pty.lockFolder().c_str(), 01777), 0);
    ASSERT_EQ(::chmod(devFolder().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0666), 0);
    const std::string stale = uucpLockContent(deadPid());
    writeFile(lock("LCK..ttyV0"), stale);

    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(250);
        int error = 0;
        auto device = openSerialDevice(port(), pty.lockFolder(), error);
        ::_exit(device ? 0 : error);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "opened without a lock file of its own";
    EXPECT_EQ(readFile(lock("LCK..ttyV0")), stale);
    EXPECT_EQ(lockFolderEntries(), std::set<std::string>{"LCK..ttyV0"}) << "no scratch file left";
}

TEST_F(LinkedPort, ALockFileThatIsNoLongerOursStaysAtClose) {
    int error = -1;
    auto device = open(error);
    ASSERT_NE(device, nullptr) << error;
    // Someone took the name meanwhile (removed ours by hand, wrote theirs).
    ASSERT_EQ(::unlink(lock("LCK..ttyV0").c_str()), 0);
    writeFile(lock("LCK..ttyV0"), "1\n");
    device.reset();
    EXPECT_EQ(readFile(lock("LCK..ttyV0")), "1\n");
}

// The other end (the test's master) stays open throughout, as socat keeps
// both ends of its pseudo-terminals: the tty then keeps its exclusive flag
// when its setter dies.
class ExclusiveFlag : public LinkedPort {
protected:
    // Opens the port in a child as the program does (flock, lock file,
    // exclusive flag) and kills the child before it can close anything.
    void openInAChildAndKillIt() {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            int error = 0;
            auto device = openSerialDevice(port(), pty.lockFolder(), error);
            const char opened = device ? 1 : 0;
            (void)!::write(ready[1], &opened, 1);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        char opened = 0;
        const ssize_t got = ::read(ready[0], &opened, 1);
        ::close(ready[0]);
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1);
        ASSERT_EQ(opened, 1) << "the child could not open the port";
        m_killed = pid;
    }

    // Whether the flag is still set: only an opener the kernel lets past the
    // flag can look, so false with kernelRefuses set otherwise.
    bool flagSet(bool& kernelRefuses) const {
        const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        kernelRefuses = fd < 0 && errno == EBUSY;
        int held = 0;
        if (fd >= 0) {
            ::ioctl(fd, TIOCGEXCL, &held);
            ::close(fd);
        }
        return held != 0;
    }

    pid_t m_killed = 0;
};

TEST_F(ExclusiveFlag, AKilledOpenerLeavesThePortFreeForTheNextOpen) {
    openInAChildAndKillIt();
    ASSERT_NE(m_killed, 0);
    EXPECT_EQ(readFile(lock("LCK..ttyV0")), uucpLockContent(m_killed)) << "the killed child's lock file is left";

    bool kernelRefuses = false;
    const bool stale = flagSet(kernelRefuses);
    int error = -1;
    auto device = open(error);
    if (kernelRefuses) {
        // Without CAP_SYS_ADMIN open() itself fails on a set flag; no program
        // can clear it then, only the other end's closing (README).
        EXPECT_EQ(error, EBUSY);
        GTEST_SKIP() << "the kernel refuses this user's open() while the flag is set";
    }
    ASSERT_TRUE(stale) << "the flag outlived its setter";
    EXPECT_EQ(error, 0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(readFile(lock("LCK..ttyV0")), uucpLockContent(::getpid())) << "the stale lock file replaced by ours";
    device.reset();
    EXPECT_FALSE(flagSet(kernelRefuses)) << "cleared at close";
}

TEST_F(ExclusiveFlag, AFlagWithAHolderInSightStillRefuses) {
    // Another program holds the port: it set the flag, and shows itself by
    // flock or by a lock file naming a live process.
    const int other = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
    int error = -1;
    {
        SCOPED_TRACE("flock held");
        ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_EQ(open(error), nullptr);
        EXPECT_EQ(error, EBUSY);
        ASSERT_EQ(::flock(other, LOCK_UN), 0);
    }
    {
        SCOPED_TRACE("lock file naming a live process");
        writeFile(lock("LCK..ttyV0"), uucpLockContent(::getpid()));
        EXPECT_EQ(open(error), nullptr);
        EXPECT_EQ(error, EBUSY);
        EXPECT_EQ(readFile(lock("LCK..ttyV0")), uucpLockContent(::getpid()));
    }
    bool kernelRefuses = false;
    EXPECT_TRUE(flagSet(kernelRefuses) || kernelRefuses) << "the holder's flag left alone";
    ::ioctl(other, TIOCNXCL);
    ::close(other);
}

}  // namespace
}  // namespace quillon
