#pragma once
// Bytes already written when the user closes the port still go out.
//
// A message counted as sent may still sit in the driver's output queue when
// the port closes (a USB adapter's buffer, a UART's ring at a slow rate).
// Closing marks the device closing at once (workers let go, the port may be
// opened again), and the device's last user then discards what is unsent
// (SerialDevice.h). The closer therefore hands the device to a PortDrain,
// which holds it until its output queue is empty or the bytes have had the
// time they need at the line's rate plus a margin, at most kLongestDrain,
// and then lets go. A device that went away is not waited for. The wait
// runs on a thread of its own, so the window never blocks on a slow line.
//
// Thread safety: add(), waitIdle() and the destructor belong to one thread
// (the window thread). The destructor waits for the drains under way, each
// of which ends within its limit.
#include "LineSettings.h"

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

namespace quillon {

class SerialDevice;

inline constexpr std::chrono::milliseconds kDrainMargin{100};
inline constexpr std::chrono::milliseconds kLongestDrain{2000};

// How long `pending` bytes may take to leave at `settings` (start bit, data
// bits, parity bit, stop bits each), plus kDrainMargin, at most kLongestDrain.
std::chrono::milliseconds closingDrainLimit(int pending, const LineSettings& settings);

class PortDrain {
public:
    PortDrain() = default;
    ~PortDrain();
    PortDrain(const PortDrain&) = delete;
    PortDrain& operator=(const PortDrain&) = delete;

    // Holds `device`, already marked closing, until its output has left or
    // its limit has passed. `settings` are those the port ran with. Does
    // nothing for nullptr.
    void add(std::shared_ptr<SerialDevice> device, const LineSettings& settings);
    // Waits at most timeoutMs (-1: no limit) until no drain is under way.
    bool waitIdle(int timeoutMs);

private:
    struct Drain {
        std::thread thread;
        bool done = false;
    };
    // Joins the drains that have ended.
    void reap();

    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::list<Drain> m_drains;
};

}  // namespace quillon
