// Port discovery on a fake sysfs and /dev tree.
#include "PortDiscovery.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::PtyPair;

class FakeTree : public ::testing::Test {
protected:
    void SetUp() override {
        char dir[] = "/tmp/quillon-ports-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        root = dir;
        sys = root / "sys";
        dev = root / "dev";
        fs::create_directories(sys / "devices" / "platform" / "serial8250");
        fs::create_directories(sys / "class" / "tty");
        fs::create_directories(dev / "pts");
    }
    void TearDown() override { fs::remove_all(root); }

    // A tty device as sysfs shows it: a folder, with a `device` link when it
    // sits on hardware, and the 8250 driver's `type` when given.
    void addTty(const std::string& name, bool onHardware, const char* type = nullptr) {
        const fs::path dir = sys / "class" / "tty" / name;
        fs::create_directories(dir);
        if (onHardware) fs::create_directory_symlink(sys / "devices" / "platform" / "serial8250", dir / "device");
        if (type) std::ofstream(dir / "type") << type << "\n";
    }

    std::vector<std::string> discover() const { return discoverPorts(sys.string(), dev.string()); }

    fs::path root, sys, dev;
};

TEST_F(FakeTree, FindsHardwareAndVirtualPortsInTextOrder) {
    PtyPair pty;
    addTty("ttyS0", true, "4");
    addTty("ttyS1", true, "0");   // phantom: no UART at that address
    addTty("ttyS2", true, "4");
    addTty("ttyS10", true, "16");
    addTty("ttyUSB0", true);      // USB adapters have no `type`
    addTty("tty0", false);        // a virtual console
    addTty("console", false);
    fs::create_symlink(pty.slavePath(), dev / "ttyV0");             // as socat makes it
    fs::create_symlink("/dev/pts/99999999", dev / "ttyV1");          // left behind
    std::ofstream(dev / "pts" / "7").put('\0');
    fs::create_symlink("pts/7", dev / "ttyV2");                      // relative to the /dev folder
    fs::create_symlink("/etc/hostname", dev / "ttyX");               // not a pseudo-terminal
    fs::create_symlink(pty.slavePath(), dev / "virtual0");           // not named tty*
    std::ofstream(dev / "ttyS0").put('\0');                          // not a link

    const std::vector<std::string> expected{"ttyS0", "ttyS10", "ttyS2", "ttyUSB0", "ttyV0", "ttyV2"};
    EXPECT_EQ(discover(), expected);
}

TEST_F(FakeTree, ANameFromBothSourcesIsListedOnce) {
    PtyPair pty;
    addTty("ttyUSB0", true);
    fs::create_symlink(pty.slavePath(), dev / "ttyUSB0");
    EXPECT_EQ(discover(), std::vector<std::string>{"ttyUSB0"});
}

TEST_F(FakeTree, NoPortsAndNoTreeGiveAnEmptyList) {
    addTty("ttyS0", true, "0");
    EXPECT_TRUE(discover().empty());
    EXPECT_TRUE(discoverPorts((root / "missing").string(), (root / "missing").string()).empty());
}

TEST(DevicePath, IsTheDevFolderAndTheName) {
    EXPECT_EQ(devicePath("ttyS0"), "/dev/ttyS0");
    EXPECT_EQ(devicePath("ttyUSB10"), "/dev/ttyUSB10");
    EXPECT_EQ(devicePath(""), "/dev/");
    EXPECT_EQ(devicePath("ttyV0", "/tmp/fake/dev"), "/tmp/fake/dev/ttyV0");
}

}  // namespace
}  // namespace quillon
