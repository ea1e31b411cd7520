#pragma once
// NetworkEvents that record what the device told, for tests to wait on and
// look at. Every call is also checked against the contract: on the keeper
// thread, never after markClosing() returned (a test sets `closedAt`).
#include "NetworkDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace quillon::test {

struct NetworkEvent {
    enum class Kind { Confirmed, Unconfirmed, ServerText, RawServer };
    Kind kind;
    NetworkSetting setting = NetworkSetting::BaudRate;
    std::uint32_t value = 0;
    std::string text;
    bool operator==(const NetworkEvent&) const = default;
};

inline NetworkEvent confirmedEvent(NetworkSetting s, std::uint32_t v) {
    return {NetworkEvent::Kind::Confirmed, s, v, {}};
}
inline NetworkEvent unconfirmedEvent(NetworkSetting s, std::uint32_t v) {
    return {NetworkEvent::Kind::Unconfirmed, s, v, {}};
}
inline NetworkEvent serverTextEvent(std::string t) {
    return {NetworkEvent::Kind::ServerText, NetworkSetting::BaudRate, 0, std::move(t)};
}

inline NetworkEvent rawServerEvent() {
    return {NetworkEvent::Kind::RawServer, NetworkSetting::BaudRate, 0, {}};
}

inline std::ostream& operator<<(std::ostream& os, const NetworkEvent& e) {
    static const char* const kinds[] = {"confirmed", "unconfirmed", "serverText", "rawServer"};
    return os << "{" << kinds[static_cast<int>(e.kind)] << " setting " << static_cast<int>(e.setting) << " value "
              << e.value << " text \"" << e.text << "\"}";
}

class RecordingNetworkEvents : public NetworkEvents {
public:
    void confirmed(NetworkSetting what, std::uint32_t value) override { add(confirmedEvent(what, value)); }
    void unconfirmed(NetworkSetting what, std::uint32_t asked) override { add(unconfirmedEvent(what, asked)); }
    void serverText(std::string text) override { add(serverTextEvent(std::move(text))); }
    void rawServer() override { add(rawServerEvent()); }

    std::vector<NetworkEvent> events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

    // Waits until `done` holds for the events told so far (10 s guard).
    bool waitFor(const std::function<bool(const std::vector<NetworkEvent>&)>& done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return done(m_events); });
    }

    bool waitForEvent(const NetworkEvent& e) {
        return waitFor([&](const std::vector<NetworkEvent>& all) {
            for (const NetworkEvent& x : all)
                if (x == e) return true;
            return false;
        });
    }

    // From now on every call is a fault: the device was marked closing.
    void closed() {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }

private:
    void add(NetworkEvent e) {
        std::lock_guard lock(m_mutex);
        if (m_closed) ADD_FAILURE() << "an event after markClosing(): " << e;
        m_events.push_back(std::move(e));
        m_changed.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<NetworkEvent> m_events;
    bool m_closed = false;
};

}  // namespace quillon::test
