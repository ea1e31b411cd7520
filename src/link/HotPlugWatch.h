#pragma once
// Unplug and return: a thread of the link layer that watches the open
// device for its hang-up, lets it go at once, and then waits for a device of
// the same identity to appear.
//
// Watching: the device is polled for hang-up alone (SerialDevice::waitHangUp),
// which costs nothing until it happens and does not depend on the receive
// worker reading (receiving may be stopped). On the hang-up the device is
// taken out of the port slot if it is still the one there, which marks it
// closing, so every worker lets go and the descriptor closes at once: the
// kernel gives a returning USB adapter its old name only when nobody holds
// the old one. Then deviceGone() is called.
//
// Awaiting: inotify on devRoot, devRoot/serial and its by-id and by-path
// (node and link creation, and the attribute change with which udev hands
// the node to its group) wakes the thread; each time, findReturned() looks
// for the identity (AdapterIdentity.h). udev removes /dev/serial and its
// folders with the last adapter's links and makes them again after the next
// node: each folder's creation shows in the one above it, and the folders
// are watched again at every look, so no link is missed. A USB adapter
// needs none of them: the node's creation finds it by its sysfs entries.
// While a device is there, deviceBack() is called with its name, and again
// at most once a second until the window thread has opened it (watch()) or
// given up (forget()): a node udev has not yet given to the user's group, or
// one ModemManager is probing, is refused for a moment. Nothing else wakes
// the thread, so waiting costs nothing.
//
// Without inotify (inotify_init1 or inotify_add_watch refused: the user's
// max_user_instances or max_user_watches used up) the thread looks once a
// second instead, and tries inotify again at each look.
//
// A network port (its identity's port is an address, NetworkAddress.h) has
// no node to appear: a lost connection is awaited by connecting again, a
// second after the loss and then after 2, 4, 8 and at most 10 s
// (reconnectDelay), each attempt ended at once by watch(), forget() or
// stop(). The connection made is handed over with connectionBack(), and
// the next attempt comes only kLongestReconnect later, so a window that is
// slow to take it up does not get a second connection (a server serves one
// client at a time). What the server says meanwhile (its refusal of a
// connection, its answers) goes to the NetworkEvents given at construction.
//
// Openings: watch() returns an id for the opening it watches, and the
// events about that opening's device carry it. They are posted to the
// window thread, which may have closed and opened the port again before
// one arrives: the id tells a late event of an earlier opening from one
// about the current.
//
// Thread safety: watch(), forget(), start() and stop() belong to the window
// thread; the events are called on this object's thread, and must return
// without waiting for the window thread (post, don't run). State shared
// with the thread is under m_mutex; the device itself is thread-safe.
#include "AdapterIdentity.h"
#include "PortSlot.h"
#include "Reconnect.h"
#include "WakeSignal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillon {

class NetworkEvents;

class HotPlugEvents {
public:
    virtual ~HotPlugEvents() = default;
    // The device watched for `opening` (watch()'s id) hung up and has been
    // let go.
    virtual void deviceGone(std::uint64_t opening) = 0;
    // A device of the identity awaited since `opening`'s device went is
    // present as `name`.
    virtual void deviceBack(std::uint64_t opening, const std::string& name) = 0;
    // The network port awaited since `opening`'s connection was lost is
    // connected again as `device`, to be taken up as it is: dropping it
    // closes the connection.
    virtual void connectionBack(std::uint64_t opening, std::shared_ptr<SerialDevice> device) = 0;
};

class HotPlugWatch {
public:
    // How a return is noticed. LookEverySecond is what the watch falls back
    // to when inotify is refused; tests choose it to see that fallback.
    enum class Notice { Inotify, LookEverySecond };

    // `network` hears the servers of the connections made to await a
    // network port; it must outlive this object. Without it a lost
    // connection is not awaited.
    HotPlugWatch(PortSlot& slot, HotPlugEvents& events, std::string sysRoot, std::string devRoot,
                 Notice notice = Notice::Inotify, NetworkEvents* network = nullptr);
    ~HotPlugWatch();
    HotPlugWatch(const HotPlugWatch&) = delete;
    HotPlugWatch& operator=(const HotPlugWatch&) = delete;

    void start();
    // Ends the thread and joins it; it never waits for the window thread.
    void stop();

    // Watches `device` (the one just stored in the slot) and, once it has
    // gone, awaits `identity`. Returns the opening's id (never 0), which
    // the events about this device carry.
    std::uint64_t watch(const std::shared_ptr<SerialDevice>& device, AdapterIdentity identity);
    // Neither watches nor awaits any more: the user closed the port.
    void forget();
    // Whether a device that went is awaited (for tests and the window).
    bool awaiting() const;

private:
    enum class Mode { Idle, Watching, Awaiting };

    void run();
    void watchOnce(std::shared_ptr<SerialDevice> device, std::uint64_t generation);
    void awaitOnce(const AdapterIdentity& identity, std::uint64_t generation);
    // The same for a network port (HotPlugWatch_network.cpp).
    void awaitConnection(const AdapterIdentity& identity, std::uint64_t generation);
    // False when a change could go unnoticed: inotify refused, for a folder
    // that exists or for all.
    bool addWatches();
    void dropWatches();

    PortSlot& m_slot;
    HotPlugEvents& m_events;
    const std::string m_sysRoot;
    const std::string m_devRoot;
    const Notice m_notice;
    NetworkEvents* const m_network;
    WakeSignal m_wake;

    mutable std::mutex m_mutex;
    Mode m_mode = Mode::Idle;
    std::weak_ptr<SerialDevice> m_device;
    AdapterIdentity m_identity;
    // Counts watch() and forget(), so the thread does not act on a state
    // that the window thread replaced while it looked; watch() hands it out
    // as the opening's id.
    std::uint64_t m_generation = 0;

    // This object's thread only (and the destructor, after the join).
    int m_inotify = -1;
    std::vector<int> m_watches;
    std::chrono::steady_clock::time_point m_nextOffer{};
    // A network port's reconnection: attempts failed since the loss, and
    // when the next one is due.
    int m_failedConnects = 0;
    std::chrono::steady_clock::time_point m_nextConnect{};

    std::atomic<bool> m_run{false};
    std::thread m_thread;
};

}  // namespace quillon
