#include "PortDrain.h"

#include "SerialDevice.h"
#include "ThreadName.h"

#include <algorithm>

namespace quillon {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

microseconds timeOnWire(int bytes, const LineSettings& s) {
    if (s.baudRate == 0) return kLongestDrain;
    return microseconds(static_cast<long long>(bytes * bitsPerByte(s) * 1e6 / s.baudRate));
}

// Waits until the device's output queue is empty, the limit for what was
// queued at the start has passed, or the device refuses (gone away).
void drainOut(SerialDevice& device, const LineSettings& settings) {
    int pending = 0;
    if (device.outputQueued(pending) != 0 || pending <= 0) return;
    const Clock::time_point deadline = Clock::now() + closingDrainLimit(pending, settings);
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now >= deadline) return;
        // Looks again when what is left should have gone, but at least every
        // 20 ms (the driver may be faster than the rate says) and not more
        // often than every millisecond.
        const microseconds step = std::clamp<microseconds>(timeOnWire(pending, settings), milliseconds(1),
                                                           milliseconds(20));
        std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
        if (device.outputQueued(pending) != 0 || pending <= 0) return;
    }
}

}  // namespace

milliseconds closingDrainLimit(int pending, const LineSettings& settings) {
    const auto wire = std::chrono::ceil<milliseconds>(timeOnWire(std::max(pending, 0), settings));
    return std::min(wire + kDrainMargin, kLongestDrain);
}

PortDrain::~PortDrain() {
    waitIdle(-1);
    reap();
}

void PortDrain::add(std::shared_ptr<SerialDevice> device, const LineSettings& settings) {
    if (!device) return;
    reap();
    std::lock_guard lock(m_mutex);
    Drain& drain = m_drains.emplace_back();
    drain.thread = std::thread([this, &drain, device = std::move(device), settings]() mutable {
        nameThisThread("port-drain");
        drainOut(*device, settings);
        // Let go before saying so: the descriptor closes with the last user.
        device.reset();
        std::lock_guard ended(m_mutex);
        drain.done = true;
        m_ended.notify_all();
    });
}

bool PortDrain::waitIdle(int timeoutMs) {
    std::unique_lock lock(m_mutex);
    const auto idle = [this] {
        return std::all_of(m_drains.begin(), m_drains.end(), [](const Drain& d) { return d.done; });
    };
    if (timeoutMs < 0) {
        m_ended.wait(lock, idle);
        return true;
    }
    return m_ended.wait_for(lock, milliseconds(timeoutMs), idle);
}

void PortDrain::reap() {
    std::list<Drain> ended;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_drains.begin(); it != m_drains.end();) {
            auto next = std::next(it);
            if (it->done) ended.splice(ended.end(), m_drains, it);
            it = next;
        }
    }
    for (Drain& d : ended) d.thread.join();
}

}  // namespace quillon
