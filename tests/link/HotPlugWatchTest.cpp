// Unplug and return on pseudo-terminals: the watched device's other end
// closes (the port hangs up, as an unplugged adapter's does), and later a new
// pseudo-terminal is linked under the same name, as socat makes a virtual
// pair again.
#include "AdapterIdentity.h"
#include "HotPlugWatch.h"
#include "PtyPair.h"
#include "SerialDevice.h"
#include "Watchdog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::kGuardMs;
using test::PtyPair;
using test::Watchdog;

class RecordingEvents final : public HotPlugEvents {
public:
    void deviceGone() override {
        std::lock_guard lock(m_mutex);
        ++m_gone;
        m_changed.notify_all();
    }
    void deviceBack(const std::string& name) override {
        std::lock_guard lock(m_mutex);
        m_back.push_back(name);
        m_changed.notify_all();
    }
    bool waitGone(int n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_gone >= n; });
    }
    bool waitBack(std::size_t n) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kGuardMs), [&] { return m_back.size() >= n; });
    }
    std::vector<std::string> back() {
        std::lock_guard lock(m_mutex);
        return m_back;
    }
    int gone() {
        std::lock_guard lock(m_mutex);
        return m_gone;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_gone = 0;
    std::vector<std::string> m_back;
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

class HotPlugTest : public ::testing::Test {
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

    // Opens the port, puts it in the slot and has it watched.
    void openAndWatch() {
        int error = -1;
        auto device = openSerialDevice(port(), m_pty->lockFolder(), error);
        ASSERT_NE(device, nullptr) << error;
        slot.store(device);
        watch.watch(device, readAdapterIdentity("ttyV0", (m_root / "sys").string(), (m_root / "dev").string()));
        opened = device;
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
    HotPlugWatch watch{slot, events, (m_root / "sys").string(), (m_root / "dev").string()};
    std::weak_ptr<SerialDevice> opened;
    std::unique_ptr<PtyPair> m_pty;
    std::vector<std::unique_ptr<PtyPair>> m_old;
};

TEST_F(HotPlugTest, AHangUpLetsTheDeviceGoAtOnceAndTheSameNameLinkedAgainIsOffered) {
    openAndWatch();
    const std::string oldSlave = unplug();
    ASSERT_TRUE(events.waitGone(1));
    EXPECT_FALSE(slot.valid()) << "taken out of the slot";
    EXPECT_TRUE(watch.awaiting());
    EXPECT_TRUE(opened.expired()) << "no reference kept: the descriptor is closed";
    EXPECT_FALSE(fs::exists(oldSlave)) << "the old pseudo-terminal is gone once nobody holds it";
    EXPECT_TRUE(events.back().empty()) << "a link leading nowhere is not the device";

    plugAgain();
    ASSERT_TRUE(events.waitBack(1));
    EXPECT_EQ(events.back().front(), "ttyV0");
    // Not taken up (the window would open it): offered again, at most once a second.
    const auto firstOffer = std::chrono::steady_clock::now();
    ASSERT_TRUE(events.waitBack(2));
    EXPECT_GE(std::chrono::steady_clock::now() - firstOffer, std::chrono::milliseconds(900));

    // Taken up: watched again, and a second unplug is seen as well.
    openAndWatch();
    EXPECT_FALSE(watch.awaiting());
    unplug();
    ASSERT_TRUE(events.waitGone(2));
    EXPECT_FALSE(slot.valid());
}

TEST_F(HotPlugTest, AClosedPortIsNotReportedGoneAndForgetEndsTheWait) {
    openAndWatch();
    // The user closes the port; then the device goes.
    watch.forget();
    slot.close();
    unplug();
    // Another opening, watched, and its hang-up reported: the first was not.
    plugAgain();
    openAndWatch();
    unplug();
    ASSERT_TRUE(events.waitGone(1));
    EXPECT_EQ(events.gone(), 1);
    EXPECT_TRUE(watch.awaiting());
    watch.forget();
    EXPECT_FALSE(watch.awaiting());
}

}  // namespace
}  // namespace quillon
