// The send worker while the window switches hex input under automatic
// resend: the window converts the send area and then changes m_bHexSend, and
// every message must carry a text with the flag of its own mode. The text
// "AB" and its hex byte text "41 42 " send the same two bytes, so any message
// that paired a text with the other mode's flag shows on the wire ("41 42 "
// as text, or one byte read from "AB" as hex). Also run under
// ThreadSanitizer.
#include "FakeDevice.h"
#include "FakeWindow.h"
#include "SendWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillon {
namespace {

using test::FakeDevice;
using test::FakeWindow;
using test::FakeWindowState;
using test::kWaitGuardMs;

TEST(HexSwitchRace, EveryMessageCarriesTextAndFlagOfOneMode) {
    LinkState link;
    FakeWindow window{link};
    RecvFile file;
    auto device = std::make_shared<FakeDevice>();
    SendWorker worker{link, window, file, WorkerWaits{-1, -1}};
    window.act([](FakeWindowState& s) {
        s.checks.autoResend = true;
        s.sendArea = {"AB", false};
    });
    link.m_hComm.store(device);
    worker.start();

    // Timer 1 of automatic resend, as fast as the worker takes the requests.
    std::atomic<bool> resending{true};
    std::thread timer([&] {
        while (resending.load()) {
            if (!link.m_bSendRequest.exchange(true)) link.m_wake.notify();
            std::this_thread::yield();
        }
    });

    // The window thread: each switch converts the text, then sets the flag,
    // in one step of the window (the fake's lock stands for the window
    // thread). Each one waits for a message to have begun since the last.
    constexpr int kSwitches = 200;
    for (int i = 0; i < kSwitches; ++i) {
        const int taken = window.state().payloadsTaken;
        ASSERT_TRUE(window.waitFor([&](const FakeWindowState& s) { return s.payloadsTaken > taken; }));
        window.act([&](FakeWindowState& s) {
            const bool hex = !s.sendArea.hex;
            s.sendArea.bytes = hex ? "41 42 " : "AB";
            link.m_bHexSend.store(hex);
            s.sendArea.hex = hex;
        });
    }
    resending = false;
    timer.join();
    worker.requestStop();
    ASSERT_TRUE(worker.waitFinished(kWaitGuardMs));
    worker.join();

    const std::string written = device->state().written;
    ASSERT_GE(written.size(), 2u * kSwitches);
    ASSERT_EQ(written.size() % 2, 0u) << written;
    for (std::size_t i = 0; i < written.size(); i += 2) ASSERT_EQ(written.substr(i, 2), "AB") << "message " << i / 2;
}

}  // namespace
}  // namespace quillon
