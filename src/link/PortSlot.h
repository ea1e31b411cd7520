#pragma once
// The link's "handle": the open device, or none while the port is closed.
// Readers take a reference for the length of one pass; the window thread
// swaps it. A device taken out of the slot is marked closing so that a worker
// still inside a call on it returns promptly and the port is free for the
// next opening at once; its descriptor closes when that worker drops its
// reference.
#include "SerialDevice.h"

#include <memory>
#include <mutex>

namespace quillon {

class PortSlot {
public:
    std::shared_ptr<SerialDevice> load() const {
        std::lock_guard lock(m_mutex);
        return m_device;
    }
    void store(std::shared_ptr<SerialDevice> device) {
        std::lock_guard lock(m_mutex);
        m_device = std::move(device);
    }
    // Empties the slot and marks the device it held closing. Returns it, so
    // that the closer can hold it while its output leaves (PortDrain.h);
    // nullptr when the slot was empty.
    std::shared_ptr<SerialDevice> close() {
        std::shared_ptr<SerialDevice> old;
        {
            std::lock_guard lock(m_mutex);
            old.swap(m_device);
        }
        if (old) old->markClosing();
        return old;
    }
    // Empties the slot and marks `device` closing, if the slot still holds
    // it: a device found gone is let go without taking a newer opening
    // along. From any thread.
    void closeIf(const std::shared_ptr<SerialDevice>& device) {
        {
            std::lock_guard lock(m_mutex);
            if (m_device != device) return;
            m_device.reset();
        }
        device->markClosing();
    }
    bool valid() const { return load() != nullptr; }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<SerialDevice> m_device;
};

}  // namespace quillon
