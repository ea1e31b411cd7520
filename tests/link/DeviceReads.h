#pragma once
// Reads a device as the receive worker does: what queued() reports, which is
// never more than a tty's 4095, until `n` bytes came or the guard ran out.
#include "SerialDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace quillon::test {

inline std::string readFromDevice(SerialDevice& device, std::size_t n, int guardMs = 10000) {
    std::string got;
    std::vector<char> buf(8192);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    while (got.size() < n && std::chrono::steady_clock::now() < deadline) {
        int count = 0;
        if (device.queued(count) != 0) break;
        if (count == 0) {
            device.waitReadable(guardMs);
            continue;
        }
        EXPECT_LE(count, 4095) << "more than a tty ever reports";
        const ssize_t r = device.readQueued(buf.data(), static_cast<std::size_t>(count));
        if (r < 0) break;
        got.append(buf.data(), static_cast<std::size_t>(r));
    }
    EXPECT_EQ(got.size(), n) << "bytes read from the device";
    return got;
}

}  // namespace quillon::test
