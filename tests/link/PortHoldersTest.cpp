// Who holds a busy port: a child process holds a pseudo-terminal by one of
// the ways programs mark a port as theirs, and the open is refused with
// EBUSY and the child named by its PID and program name.
#include "HolderChild.h"
#include "PortHolders.h"
#include "PtyPair.h"
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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

// The groups /etc/group names, read as text: the expected names come from
// the file itself, not from the C library's lookup that deviceGroup makes.
std::map<gid_t, std::string> groupFile() {
    std::map<gid_t, std::string> names;
    std::ifstream in("/etc/group");
    for (std::string line; std::getline(in, line);) {
        // name:password:gid:members
        const auto first = line.find(':');
        const auto second = first == std::string::npos ? first : line.find(':', first + 1);
        const auto third = second == std::string::npos ? second : line.find(':', second + 1);
        if (third == std::string::npos) continue;
        const std::string gid = line.substr(second + 1, third - second - 1);
        if (gid.empty() || gid.find_first_not_of("0123456789") != std::string::npos) continue;
        names.emplace(static_cast<gid_t>(std::stoul(gid)), line.substr(0, first));
    }
    return names;
}

// The groups this process may give its own file: any as root, else its own.
std::vector<gid_t> groupsWeMayGive() {
    if (::geteuid() == 0) {
        std::vector<gid_t> all;
        for (const auto& [gid, name] : groupFile()) all.push_back(gid);
        return all;
    }
    std::vector<gid_t> own(static_cast<std::size_t>(std::max(0, ::getgroups(0, nullptr))));
    own.resize(static_cast<std::size_t>(std::max(0, ::getgroups(static_cast<int>(own.size()), own.data()))));
    own.push_back(::getegid());
    return own;
}

// A node handed to a group picked by number, one other than this process's
// own where it may give one, is named by that group's entry in /etc/group.
TEST(PortHolders, TheDeviceGroupIsNamedByTheNodesGroup) {
    PtyPair pty;
    const std::filesystem::path node = std::filesystem::path(pty.lockFolder()) / "ttyGroup";
    std::ofstream(node).put('\n');
    const std::map<gid_t, std::string> names = groupFile();
    std::optional<gid_t> picked;
    for (const gid_t gid : groupsWeMayGive()) {
        if (!names.count(gid)) continue;
        if (!picked || (*picked == ::getegid() && gid != ::getegid())) picked = gid;
    }
    ASSERT_TRUE(picked) << "no group of /etc/group that this process may give a file";
    ASSERT_EQ(::chown(node.c_str(), static_cast<uid_t>(-1), *picked), 0) << errno;
    EXPECT_EQ(deviceGroup(node.string()), names.at(*picked)) << "group " << *picked;

    EXPECT_EQ(deviceGroup("/nonexistent/ttyX"), "");
    if (::geteuid() == 0) {
        // A group by number only, which no entry names: nothing to tell.
        gid_t unnamed = 54321;
        while (names.count(unnamed)) ++unnamed;
        ASSERT_EQ(::chown(node.c_str(), static_cast<uid_t>(-1), unnamed), 0) << errno;
        EXPECT_EQ(deviceGroup(node.string()), "");
    }
}

}  // namespace
}  // namespace quillon
