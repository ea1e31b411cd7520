// Who holds a busy port: a child process holds a pseudo-terminal by one of
// the ways programs mark a port as theirs, and the open is refused with
// EBUSY and the child named by its PID and program name.
#include "HolderChild.h"
#include "PortHolders.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace quillon {
namespace {

using test::HoldBy;
using test::HolderChild;
using test::PtyPair;

struct HoldCase {
    const char* what;
    HoldBy how;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << c.what;
}

class HeldPort : public ::testing::TestWithParam<HoldCase> {
protected:
    PtyPair pty;
};

TEST_P(HeldPort, TheOpenIsRefusedAndTheHolderNamed) {
    HolderChild child(GetParam().how, pty.slavePath(), pty.lockFolder());
    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    // Root passes the flag at open() and refuses here; a plain user is
    // refused by the kernel. The holder is named either way.
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(error, EBUSY);
    const std::vector<PortHolder> holders = portHolders(pty.slavePath(), pty.lockFolder());
    EXPECT_EQ(holders, (std::vector<PortHolder>{{child.pid(), HolderChild::kName}}));
}

INSTANTIATE_TEST_SUITE_P(Table, HeldPort,
                         ::testing::Values(HoldCase{"a lock file naming it", HoldBy::LockFile},
                                           HoldCase{"its flock", HoldBy::Flock},
                                           HoldCase{"the exclusive flag alone, device open", HoldBy::ExclusiveFlag}),
                         [](const auto& row) {
                             std::string name = row.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(PortHolders, AFreePortHasNoneAndAHolderIsNamedOnceForAllItsMarks) {
    PtyPair pty;
    EXPECT_TRUE(portHolders(pty.slavePath(), pty.lockFolder()).empty());
    int error = -1;
    auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
    ASSERT_NE(device, nullptr) << error;
    // Through the lock file, the flock and the descriptor, this process holds it.
    const std::vector<PortHolder> holders = portHolders(pty.slavePath(), pty.lockFolder());
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders.front().pid, ::getpid());
}

// /proc/locks names the flock's holder by the node's file system and inode;
// a fake /proc shows the parsing apart from the descriptors, which a real
// holder of an flock also has open.
TEST(PortHolders, TheFlockHolderIsReadFromProcLocks) {
    PtyPair pty;
    struct stat node{};
    ASSERT_EQ(::stat(pty.slavePath().c_str(), &node), 0);
    const std::filesystem::path proc = std::filesystem::path(pty.lockFolder()) / "proc";
    std::filesystem::create_directories(proc / "4242");
    std::filesystem::create_directories(proc / "4343");
    std::ofstream(proc / "4242" / "comm") << "ModemManager\n";
    std::ofstream(proc / "4343" / "comm") << "waiter\n";
    char file[64];
    std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(node.st_dev), minor(node.st_dev),
                  static_cast<unsigned long long>(node.st_ino));
    std::ofstream(proc / "locks") << "1: POSIX  ADVISORY  WRITE 77 " << file << " 0 EOF\n"
                                  << "2: FLOCK  ADVISORY  WRITE 4242 " << file << " 0 EOF\n"
                                  << "2: -> FLOCK  ADVISORY  WRITE 4343 " << file << " 0 EOF\n"
                                  << "3: FLOCK  ADVISORY  WRITE 99 00:00:1 0 EOF\n";
    EXPECT_EQ(portHolders(pty.slavePath(), pty.lockFolder(), -1, proc.string()),
              (std::vector<PortHolder>{{4242, "ModemManager"}}))
        << "the holder, not a POSIX lock, a waiter or another file's flock";
}

TEST(PortHolders, TheDeviceGroupIsTheNodesGroup) {
    PtyPair pty;
    struct stat st{};
    ASSERT_EQ(::stat(pty.slavePath().c_str(), &st), 0);
    const group* g = ::getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(deviceGroup(pty.slavePath()), g->gr_name);
    EXPECT_EQ(deviceGroup("/nonexistent/ttyX"), "");
}

}  // namespace
}  // namespace quillon
