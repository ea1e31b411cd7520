// Awaiting a network port whose connection was lost: connecting again, with
// back-off (HotPlugWatch.h).
#include "HotPlugWatch.h"

#include "NetworkAddress.h"
#include "NetworkDevice.h"

#include <algorithm>
#include <cerrno>

namespace quillon {

void HotPlugWatch::awaitConnection(const AdapterIdentity& identity, std::uint64_t generation) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point now = Clock::now();
    const auto address = parseNetworkAddress(identity.port);
    if (!m_network || !address) {
        m_wake.wait(-1);
        return;
    }
    if (now < m_nextConnect) {
        m_wake.wait(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(m_nextConnect - now).count()));
        return;
    }
    // The wake-up ends the attempt at once: the port closed (forget()), a
    // new opening (watch()), the program ending (stop()).
    int error = 0;
    std::shared_ptr<SerialDevice> device = connectNetworkDevice(*address, *m_network, m_wake, error);
    if (!device) {
        if (error == ECANCELED) return;
        m_nextConnect = Clock::now() + reconnectDelay(++m_failedConnects);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The port was closed or opened anew meanwhile: the connection goes.
        if (generation != m_generation || m_mode != Mode::Awaiting) return;
    }
    m_failedConnects = 0;
    m_nextConnect = Clock::now() + kLongestReconnect;
    m_events.connectionBack(generation, std::move(device));
}

}  // namespace quillon
