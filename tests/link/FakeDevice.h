#pragma once
// A recording serial device for the worker tests: it shows what a
// pseudo-terminal cannot (the parity in force at each write, drains, purges)
// and can be made to refuse, to hold writes, or to flood.
//
// The test side feeds input with arrive() and waits for the worker with
// waitFor(); everything is under one mutex, so the device may be used from the
// worker and the test at once.
#include "LineSettings.h"
#include "SerialDevice.h"
#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <poll.h>
#include <string>
#include <string_view>
#include <vector>

namespace quillon::test {

// Waits that only guard against a hang; a passing test never reaches them.
constexpr int kWaitGuardMs = 10000;

inline const char* parityName(std::uint8_t parity) {
    static const char* const names[] = {"none", "odd", "even", "mark", "space"};
    return parity < 5 ? names[parity] : "?";
}

// "41 54" for the bytes A T.
inline std::string hexBytes(std::string_view bytes) {
    std::string out;
    char digits[4];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        if (!out.empty()) out += ' ';
        out += digits;
    }
    return out;
}

struct FakeDeviceState {
    std::string input;                 // queued, not yet read
    std::vector<std::string> ops;      // "write 41 54 @none", "parity mark", "purge"
    std::string written;               // every byte written, in order
    std::uint8_t parity = kParityNone;
    int statusError = 0;               // queued() refuses with this
    int readError = 0;                 // readQueued() refuses with this
    int writeError = 0;                // writeAll() refuses with this
    std::size_t writeAllowance = static_cast<std::size_t>(-1);  // bytes written before writes block
    bool writeBlocked = false;         // a write waits for release() or markClosing()
    bool closing = false;
    int queuedCalls = 0;
    int waitEntries = 0;               // calls of waitReadableOrWake
    int idleWaits = 0;                 // of those, the ones made with nothing queued
    int writeCalls = 0;
    int unsent = 0;                    // outputQueued() reports this
    int unsentError = 0;               // outputQueued() refuses with this
    int outputQueuedCalls = 0;
};

class FakeDevice final : public SerialDevice {
public:
    // Called after each read with its count, outside the device's lock.
    std::function<void(std::size_t)> onRead;
    // Called as each pass asks what is queued, before the answer, outside
    // the device's lock: what the window and the device do between the
    // worker's start of a pass and its read.
    std::function<void()> beforeQueued;

    // --- the test's side ---
    // Returns the idle waits made before the bytes came: once idleWaits
    // passes that number, the reader has taken them.
    int arrive(std::string_view bytes) {
        int idle = 0;
        change([&](FakeDeviceState& s) {
            s.input.append(bytes);
            idle = s.idleWaits;
        });
        return idle;
    }
    void refuseStatus(int error) {
        change([&](FakeDeviceState& s) { s.statusError = error; });
    }
    void refuseRead(int error) {
        change([&](FakeDeviceState& s) { s.readError = error; });
    }
    void refuseWrites(int error) {
        change([&](FakeDeviceState& s) { s.writeError = error; });
    }
    // Writes take `bytes` more bytes, then wait for release() or markClosing().
    void holdWritesAfter(std::size_t bytes) {
        change([&](FakeDeviceState& s) { s.writeAllowance = bytes; });
    }
    // The driver's output queue: bytes written and not yet on the wire.
    void setUnsent(int bytes, int error = 0) {
        change([&](FakeDeviceState& s) {
            s.unsent = bytes;
            s.unsentError = error;
        });
    }
    void release() {
        change([](FakeDeviceState& s) { s.writeAllowance = static_cast<std::size_t>(-1); });
    }
    bool waitFor(const std::function<bool(const FakeDeviceState&)>& done) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kWaitGuardMs), [&] { return done(m_state); });
    }
    FakeDeviceState state() const {
        std::lock_guard lock(m_mutex);
        return m_state;
    }

    // --- SerialDevice ---
    int applySettings(const LineSettings& settings) override {
        change([&](FakeDeviceState& s) {
            s.parity = settings.parity;
            s.ops.push_back(std::string("settings parity ") + parityName(settings.parity));
        });
        return 0;
    }
    int readSettings(LineSettings& settings) override {
        std::lock_guard lock(m_mutex);
        settings.parity = m_state.parity;
        return 0;
    }
    int setParityAfterDrain(std::uint8_t parity) override {
        change([&](FakeDeviceState& s) {
            s.parity = parity;
            s.ops.push_back(std::string("parity ") + parityName(parity));
        });
        return 0;
    }
    int queued(int& count) override {
        if (beforeQueued) beforeQueued();
        int error = 0;
        change([&](FakeDeviceState& s) {
            ++s.queuedCalls;
            error = s.closing ? ECANCELED : s.statusError;
            count = error ? 0 : static_cast<int>(s.input.size());
        });
        return error;
    }
    ssize_t readQueued(void* buffer, std::size_t n) override {
        ssize_t got = 0;
        change([&](FakeDeviceState& s) {
            if (s.closing || s.readError) {
                got = -(s.closing ? ECANCELED : s.readError);
                return;
            }
            const std::size_t take = std::min(n, s.input.size());
            std::memcpy(buffer, s.input.data(), take);
            s.input.erase(0, take);
            got = static_cast<ssize_t>(take);
        });
        if (got > 0 && onRead) onRead(static_cast<std::size_t>(got));
        return got;
    }
    int writeAll(const void* buffer, std::size_t n, std::size_t& written) override {
        const std::string_view bytes(static_cast<const char*>(buffer), n);
        written = 0;
        std::unique_lock lock(m_mutex);
        ++m_state.writeCalls;
        int error = m_state.writeError;
        if (!error) {
            while (written < n) {
                if (m_state.closing) {
                    error = ECANCELED;
                    break;
                }
                const std::size_t take = std::min(n - written, m_state.writeAllowance);
                if (m_state.writeAllowance != static_cast<std::size_t>(-1)) m_state.writeAllowance -= take;
                m_state.written.append(bytes.substr(written, take));
                written += take;
                if (written == n) break;
                m_state.writeBlocked = true;
                m_changed.notify_all();
                m_changed.wait(lock, [&] { return m_state.closing || m_state.writeAllowance > 0; });
                m_state.writeBlocked = false;
            }
        }
        std::string op = "write";
        if (written) op += " " + hexBytes(bytes.substr(0, written));
        op += std::string(" @") + parityName(m_state.parity);
        if (error) op += " error " + std::to_string(error);
        m_state.ops.push_back(op);
        m_changed.notify_all();
        return error;
    }
    int drain() override {
        change([](FakeDeviceState& s) { s.ops.push_back("drain"); });
        return 0;
    }
    int outputQueued(int& count) override {
        int error = 0;
        change([&](FakeDeviceState& s) {
            ++s.outputQueuedCalls;
            error = s.unsentError;
            count = error ? 0 : s.unsent;
        });
        return error;
    }
    int purgeInput() override {
        change([](FakeDeviceState& s) {
            s.input.clear();
            s.ops.push_back("purge");
        });
        return 0;
    }
    bool waitReadable(int timeoutMs) override {
        WakeSignal none;
        return waitReadableOrWake(none, timeoutMs);
    }
    // Ends on input, markClosing() or `wake`, as the terminal device does.
    bool waitReadableOrWake(WakeSignal& wake, int timeoutMs) override {
        m_inputSignal.clear();
        {
            std::lock_guard lock(m_mutex);
            ++m_state.waitEntries;
            if (m_state.input.empty()) ++m_state.idleWaits;
            m_changed.notify_all();
            if (m_state.closing) return false;
            if (!m_state.input.empty()) return true;
        }
        pollfd fds[2] = {{m_inputSignal.fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
        while (::poll(fds, 2, timeoutMs) < 0 && errno == EINTR) {
        }
        std::lock_guard lock(m_mutex);
        return !m_state.closing && !m_state.input.empty();
    }
    void markClosing() override {
        change([](FakeDeviceState& s) { s.closing = true; });
    }
    bool closing() const override {
        std::lock_guard lock(m_mutex);
        return m_state.closing;
    }

private:
    template <class F>
    void change(F&& f) {
        {
            std::lock_guard lock(m_mutex);
            f(m_state);
            m_changed.notify_all();
        }
        m_inputSignal.notify();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    FakeDeviceState m_state;
    // Raised on every change, so a waiting reader looks again.
    WakeSignal m_inputSignal;
};

}  // namespace quillon::test
