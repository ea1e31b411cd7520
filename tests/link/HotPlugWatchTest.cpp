// Unplug and return. On pseudo-terminals: the watched device's other end
// closes (the port hangs up, as an unplugged adapter's does), and later a new
// pseudo-terminal is linked under the same name, as socat makes a virtual
// pair again; with inotify and without it. USB adapters in a fake sysfs and
// /dev: a pseudo-terminal stands in for the open device, and the adapter's
// entries go and come back in the order the kernel and udev make them.
#include "AdapterIdentity.h"
#include "FakeSysfs.h"
#include "HotPlugWatch.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon {

// Found by argument-dependent lookup, so it stands in quillon itself.
static void PrintTo(HotPlugWatch::Notice notice, std::ostream* os) {
    *os << (notice == HotPlugWatch::Notice::Inotify ? "Inotify" : "LookEverySecond");
}

namespace {

namespace fs = std::filesystem;
using test::FakeSysfs;
using test::FakeUsbAdapter;
using test::kGuardMs;
using test::PtyPair;
using test::Watchdog;
using Notice = HotPlugWatch::Notice;

struct Offer {
    std::uint64_t opening;
    std::string name;
    bool operator==(const Offer&) const = default;
};

void PrintTo(const Offer& o, std::ostream* os) {
    *os << o.name << " of opening " << o.opening;
}

class RecordingEvents final : public HotPlugEvents {
public:
    void deviceGone(std::uint64_t opening) override {
        std::lock_guard lock(m_mutex);
        m_gone.push_back(opening);
        m_changed.notify_all();
    }
    void deviceBack(std::uint64_t opening, const std::string& name) override {
        std::lock_guard lock(m_mutex);
        m_back.push_back({opening, name});
        m_changed.notify_all();
    }
    void connectionBack(std::uint64_t, std::shared_ptr<SerialDevice>) override {
        ADD_FAILURE() << "a connection offered while no network port was awaited";
    }
    bool waitGone(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_gone.size() >= n; });
    }
    bool waitBack(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_back.size() >= n; });
    }
    std::vector<Offer> back() {
        std::lock_guard lock(m_mutex);
        return m_back;
    }
    // The openings of the devices reported gone, in order.
    std::vector<std::uint64_t> gone() {
        std::lock_guard lock(m_mutex);
        return m_gone;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::uint64_t> m_gone;
    std::vector<Offer> m_back;
};

// Ends the watch's thread; a thread that does not end fails the test here,
// within seconds, instead of at ctest's timeout.
void stopWatch(HotPlugWatch& watch) {
    Watchdog guard("HotPlugWatch::stop()");
    watch.stop();
}

// A scratch folder with sys/class/tty (no hardware) and dev/, made before
// the watch that is given it.
fs::path makeRoots() {
    std::string root = (fs::temp_directory_path() / "quillon-hotplug-XXXXXX").string();
    if (::mkdtemp(root.data()) == nullptr) ADD_FAILURE() << "mkdtemp";
    fs::create_directories(fs::path(root) / "sys" / "class" / "tty");
    fs::create_directories(fs::path(root) / "dev");
    return root;
}

class HotPlugTest : public ::testing::TestWithParam<Notice> {
protected:
    void SetUp() override {
        m_pty = std::make_unique<PtyPair>();
        fs::create_symlink(m_pty->slavePath(), port());
        watch.start();
    }
    void TearDown() override {
        stopWatch(watch);
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::string port() const { return (m_root / "dev" / "ttyV0").string(); }

    // Opens the port, puts it in the slot and has it watched; the opening's id.
    std::uint64_t openAndWatch() {
        int error = -1;
        auto device = openSerialDevice(port(), m_pty->lockFolder(), error);
        EXPECT_NE(device, nullptr) << error;
        if (!device) return 0;
        slot.store(device);
        opened = device;
        return watch.watch(device, readAdapterIdentity("ttyV0", (m_root / "sys").string(), (m_root / "dev").string()));
    }

    // The device goes away: the pseudo-terminal's other end closes.
    std::string unplug() {
        const std::string oldSlave = m_pty->slavePath();
        m_pty->closeMaster();
        return oldSlave;
    }
    // A new pseudo-terminal under the same name.
    void plugAgain() {
        auto next = std::make_unique<PtyPair>();
        fs::remove(port());
        fs::create_symlink(next->slavePath(), port());
        m_old.push_back(std::move(m_pty));
        m_pty = std::move(next);
    }

    const fs::path m_root = makeRoots();
    PortSlot slot;
    RecordingEvents events;
    HotPlugWatch watch{slot, events, (m_root / "sys").string(), (m_root / "dev").string(), GetParam()};
    std::weak_ptr<SerialDevice> opened;
    std::unique_ptr<PtyPair> m_pty;
    std::vector<std::unique_ptr<PtyPair>> m_old;
};

// Without inotify the watch looks once a second, so the same holds there.
TEST_P(HotPlugTest, AHangUpLetsTheDeviceGoAtOnceAndTheSameNameLinkedAgainIsOffered) {
    const std::uint64_t first = openAndWatch();
    const std::string oldSlave = unplug();
    ASSERT_TRUE(events.waitGone(1));
    EXPECT_EQ(events.gone(), std::vector<std::uint64_t>{first}) << "reported with its opening";
    EXPECT_FALSE(slot.valid()) << "taken out of the slot";
    EXPECT_TRUE(watch.awaiting());
    EXPECT_TRUE(opened.expired()) << "no reference kept: the descriptor is closed";
    EXPECT_FALSE(fs::exists(oldSlave)) << "the old pseudo-terminal is gone once nobody holds it";
    EXPECT_TRUE(events.back().empty()) << "a link leading nowhere is not the device";

    plugAgain();
    ASSERT_TRUE(events.waitBack(1));
    EXPECT_EQ(events.back().front(), (Offer{first, "ttyV0"}));
    // Not taken up (the window would open it): offered again, at most once a second.
    const auto firstOffer = std::chrono::steady_clock::now();
    ASSERT_TRUE(events.waitBack(2));
    EXPECT_GE(std::chrono::steady_clock::now() - firstOffer, std::chrono::milliseconds(900));

    // Taken up: watched again as a new opening, and a second unplug is seen as well.
    const std::uint64_t second = openAndWatch();
    EXPECT_NE(second, first);
    EXPECT_FALSE(watch.awaiting());
    unplug();
    ASSERT_TRUE(events.waitGone(2));
    EXPECT_EQ(events.gone(), (std::vector<std::uint64_t>{first, second}));
    EXPECT_FALSE(slot.valid());
}

TEST_P(HotPlugTest, AClosedPortIsNotReportedGoneAndForgetEndsTheWait) {
    const std::uint64_t closed = openAndWatch();
    // The user closes the port; then the device goes.
    watch.forget();
    slot.close();
    unplug();
    // Another opening, watched, and its hang-up reported: the first was not.
    plugAgain();
    const std::uint64_t reopened = openAndWatch();
    EXPECT_NE(reopened, closed);
    unplug();
    ASSERT_TRUE(events.waitGone(1));
    EXPECT_EQ(events.gone(), std::vector<std::uint64_t>{reopened});
    EXPECT_TRUE(watch.awaiting());
    watch.forget();
    EXPECT_FALSE(watch.awaiting());
}

INSTANTIATE_TEST_SUITE_P(Notices, HotPlugTest, ::testing::Values(Notice::Inotify, Notice::LookEverySecond),
                         [](const auto& row) { return ::testing::PrintToString(row.param); });

// A CH340 has no serial number: only its socket tells it from another.
const FakeUsbAdapter kCh340{"ttyUSB0", "1-3", "1a86", "7523", "", "USB2.0-Serial", "", "ch341", true,
                            "usb-1a86_USB2.0-Serial-if00-port0", "pci-0000:00:14.0-usb-0:3:1.0-port0"};

FakeUsbAdapter renamed(FakeUsbAdapter a, std::string name) {
    a.name = std::move(name);
    return a;
}

// Whether the watch's thread has handled every change made so far: inotify
// makes it runnable within the call that made a change, so once it sleeps
// again it has looked since. Its state is read from /proc ('S': sleeping).
bool watchHasLooked() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGuardMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::error_code ec;
        for (fs::directory_iterator it("/proc/self/task", ec), end; !ec && it != end; it.increment(ec)) {
            std::string name;
            std::getline(std::ifstream(it->path() / "comm"), name);
            if (name != "hotplug-watch") continue;
            std::string stat;
            std::getline(std::ifstream(it->path() / "stat"), stat);
            const auto close = stat.rfind(") ");
            if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S') return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class UsbReturnTest : public ::testing::Test {
protected:
    void SetUp() override { watch.start(); }
    void TearDown() override { stopWatch(watch); }

    std::string sys() const { return fake.sys().string(); }
    std::string dev() const { return fake.dev().string(); }

    // The pseudo-terminal, opened, stands in for the device; `identity` is
    // what the window read for it.
    void openAndWatch(const AdapterIdentity& identity) {
        int error = -1;
        auto device = openSerialDevice(pty.slavePath(), pty.lockFolder(), error);
        ASSERT_NE(device, nullptr) << error;
        slot.store(device);
        watch.watch(device, identity);
    }
    // The adapter goes: its entries, then the hang-up; the watch reports it.
    void unplug(const FakeUsbAdapter& a) {
        fake.unplug(a);
        pty.closeMaster();
        ASSERT_TRUE(events.waitGone(1));
    }

    FakeSysfs fake;
    PtyPair pty;
    PortSlot slot;
    RecordingEvents events;
    HotPlugWatch watch{slot, events, sys(), dev()};
};

TEST_F(UsbReturnTest, AnAdapterWithoutSerialIsOfferedByItsSocketBeforeUdevMakesAnyLink) {
    fake.plug(kCh340);
    ASSERT_NO_FATAL_FAILURE(openAndWatch(readAdapterIdentity("ttyUSB0", sys(), dev())));
    ASSERT_NO_FATAL_FAILURE(unplug(kCh340));
    // Back in its socket; the old node was still held a moment, so it has
    // another name.
    fake.plugWithoutLinks(renamed(kCh340, "ttyUSB1"));
    ASSERT_TRUE(events.waitBack(1));
    EXPECT_EQ(events.back().front().name, "ttyUSB1");
    EXPECT_FALSE(fs::exists(fake.dev() / "serial")) << "offered before udev made a link";
}

// The identity a return re-reads at the node, before udev's links, has no
// by-path name: a watch of it still tells another adapter of the same model
// that gets the old name from the one that went.
TEST_F(UsbReturnTest, AnotherAdapterThatGetsTheOldNameIsNotOffered) {
    fake.plugWithoutLinks(kCh340);
    const AdapterIdentity reread = readAdapterIdentity("ttyUSB0", sys(), dev());
    ASSERT_EQ(reread.byPath, "") << "the fixture shows the re-read before udev's links";
    ASSERT_NO_FATAL_FAILURE(openAndWatch(reread));
    ASSERT_NO_FATAL_FAILURE(unplug(kCh340));

    FakeUsbAdapter other = renamed(kCh340, "ttyUSB0");
    other.usbDevice = "1-4";
    other.byPath = "pci-0000:00:14.0-usb-0:4:1.0-port0";
    fake.plug(other);
    ASSERT_TRUE(watchHasLooked());
    fake.plugWithoutLinks(renamed(kCh340, "ttyUSB1"));
    ASSERT_TRUE(events.waitBack(1));
    EXPECT_EQ(events.back().front().name, "ttyUSB1") << "the first offer is the adapter that went";
}

// A port without a USB identity that udev links by path (a serial card in
// a hot-plugged PCI Express slot) is found by the link, which udev makes
// after the node in folders it makes first: /dev/serial, then by-path.
TEST_F(UsbReturnTest, ALinkInFoldersMadeAfterTheNodeIsSeen) {
    AdapterIdentity card;
    card.port = "ttyS4";
    card.byPath = "pci-0000:05:00.0";
    ASSERT_NO_FATAL_FAILURE(openAndWatch(card));
    pty.closeMaster();
    ASSERT_TRUE(events.waitGone(1));

    // The node, then each folder and the link, each after the watch has looked.
    std::ofstream(fake.dev() / "ttyS4").put('\n');
    ASSERT_TRUE(watchHasLooked());
    fs::create_directory(fake.dev() / "serial");
    ASSERT_TRUE(watchHasLooked());
    fs::create_directory(fake.dev() / "serial" / "by-path");
    ASSERT_TRUE(watchHasLooked());
    fs::create_symlink("../../ttyS4", fake.dev() / "serial" / "by-path" / card.byPath);
    ASSERT_TRUE(events.waitBack(1));
    EXPECT_EQ(events.back().front().name, "ttyS4");
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A lost network connection is tried again soon, then less and less often,
// never more rarely than every 10 s.
TEST(ReconnectDelay, DoublesFromOneSecondUpToTen) {
    using std::chrono::milliseconds;
    const std::pair<int, milliseconds> rows[] = {
        {0, milliseconds(1000)}, {1, milliseconds(2000)},  {2, milliseconds(4000)},
        {3, milliseconds(8000)}, {4, milliseconds(10000)}, {50, milliseconds(10000)},
    };
    for (const auto& [failed, delay] : rows) EXPECT_EQ(reconnectDelay(failed), delay) << failed << " failed";
}

}  // namespace
}  // namespace quillon
