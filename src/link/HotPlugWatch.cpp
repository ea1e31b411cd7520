#include "HotPlugWatch.h"

#include "NetworkAddress.h"
#include "SerialDevice.h"
#include "ThreadName.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;

// A device refused at its return is offered again at most this often.
constexpr std::chrono::milliseconds kRetryEvery{1000};
// Without inotify the watch looks this often: soon enough for a user who
// has just plugged the adapter in, and one wake-up a second while waiting.
constexpr std::chrono::milliseconds kLookEvery{1000};

// Node and link creation, renames into place, and udev's chown/chmod.
constexpr std::uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_ONLYDIR;

}  // namespace

HotPlugWatch::HotPlugWatch(PortSlot& slot, HotPlugEvents& events, std::string sysRoot, std::string devRoot,
                           Notice notice, NetworkEvents* network)
    : m_slot(slot), m_events(events), m_sysRoot(std::move(sysRoot)), m_devRoot(std::move(devRoot)),
      m_notice(notice), m_network(network) {}

HotPlugWatch::~HotPlugWatch() {
    stop();
    if (m_inotify >= 0) ::close(m_inotify);
}

void HotPlugWatch::start() {
    if (m_thread.joinable()) return;
    m_run.store(true);
    m_thread = std::thread([this] {
        nameThisThread("hotplug-watch");
        run();
    });
}

void HotPlugWatch::stop() {
    m_run.store(false);
    m_wake.notify();
    if (m_thread.joinable()) m_thread.join();
}

std::uint64_t HotPlugWatch::watch(const std::shared_ptr<SerialDevice>& device, AdapterIdentity identity) {
    std::uint64_t opening;
    {
        std::lock_guard lock(m_mutex);
        m_mode = Mode::Watching;
        m_device = device;
        m_identity = std::move(identity);
        opening = ++m_generation;
    }
    m_wake.notify();
    return opening;
}

void HotPlugWatch::forget() {
    {
        std::lock_guard lock(m_mutex);
        m_mode = Mode::Idle;
        m_device.reset();
        ++m_generation;
    }
    m_wake.notify();
}

bool HotPlugWatch::awaiting() const {
    std::lock_guard lock(m_mutex);
    return m_mode == Mode::Awaiting;
}

void HotPlugWatch::run() {
    for (;;) {
        // Cleared before the state is read: a change made after this point
        // leaves the wake-up raised, so the waits below return at once.
        m_wake.clear();
        if (!m_run.load()) break;
        Mode mode;
        std::shared_ptr<SerialDevice> device;
        AdapterIdentity identity;
        std::uint64_t generation;
        {
            std::lock_guard lock(m_mutex);
            mode = m_mode;
            device = m_device.lock();
            identity = m_identity;
            generation = m_generation;
        }
        const bool network = isNetworkPortName(identity.port);
        if (mode != Mode::Awaiting || network) dropWatches();
        if (mode == Mode::Watching && device && !device->closing()) watchOnce(std::move(device), generation);
        else if (mode == Mode::Awaiting && network) awaitConnection(identity, generation);
        else if (mode == Mode::Awaiting) awaitOnce(identity, generation);
        else m_wake.wait(-1);
    }
    dropWatches();
}

void HotPlugWatch::watchOnce(std::shared_ptr<SerialDevice> device, std::uint64_t generation) {
    if (!device->waitHangUp(m_wake)) return;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation) return;
        m_mode = Mode::Awaiting;
        m_device.reset();
    }
    m_nextOffer = Clock::time_point::min();
    m_failedConnects = 0;
    m_nextConnect = Clock::now() + reconnectDelay(0);
    // Marks it closing: every worker lets go, and with the last reference
    // the descriptor closes; this thread's goes before anyone is told.
    m_slot.closeIf(device);
    device.reset();
    m_events.deviceGone(generation);
}

void HotPlugWatch::awaitOnce(const AdapterIdentity& identity, std::uint64_t generation) {
    const bool noticed = addWatches();
    // Events are drained before looking, so one that comes after the look
    // ends the wait below.
    char events[4096];
    while (m_inotify >= 0 && ::read(m_inotify, events, sizeof events) > 0) {
    }
    const std::string name = findReturned(identity, m_sysRoot, m_devRoot);
    int timeoutMs = -1;
    if (!name.empty()) {
        const auto now = Clock::now();
        if (now >= m_nextOffer) {
            {
                std::lock_guard lock(m_mutex);
                if (generation != m_generation) return;
            }
            m_nextOffer = now + kRetryEvery;
            m_events.deviceBack(generation, name);
        }
        timeoutMs = static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(m_nextOffer - Clock::now()).count());
        timeoutMs = std::max(timeoutMs, 0);
    }
    if (!noticed) {
        const int lookMs = static_cast<int>(kLookEvery.count());
        timeoutMs = timeoutMs < 0 ? lookMs : std::min(timeoutMs, lookMs);
    }
    pollfd fds[2] = {{m_inotify, POLLIN, 0}, {m_wake.fd(), POLLIN, 0}};
    while (::poll(fds, 2, timeoutMs) < 0 && errno == EINTR) {
    }
}

bool HotPlugWatch::addWatches() {
    if (m_notice != Notice::Inotify) return false;
    // Tried again at each look while refused: the limits are per user, and
    // another program may have given its share back.
    if (m_inotify < 0) m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0) return false;
    // /dev/serial and its folders come and go with the last adapter's
    // links, so they are added again at every look; adding a watch twice
    // keeps one. A folder that is not there is no blind spot: its creation
    // shows in the folder above it.
    bool noticed = true;
    for (const std::string& folder :
         {m_devRoot, m_devRoot + "/serial", m_devRoot + "/serial/by-id", m_devRoot + "/serial/by-path"}) {
        const int wd = ::inotify_add_watch(m_inotify, folder.c_str(), kEvents);
        if (wd < 0 && errno != ENOENT && errno != ENOTDIR) noticed = false;
        if (wd >= 0 && std::find(m_watches.begin(), m_watches.end(), wd) == m_watches.end()) m_watches.push_back(wd);
    }
    return noticed;
}

void HotPlugWatch::dropWatches() {
    for (const int wd : m_watches) ::inotify_rm_watch(m_inotify, wd);
    m_watches.clear();
}

}  // namespace quillon
