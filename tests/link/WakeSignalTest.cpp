/*
 * Checks that a wake signal keeps its state until it is cleared, however often it was raised, and
 * that threads and poll() both see it.
 */
#include "WakeSignal.h"

#include <gtest/gtest.h>

#include <future>
#include <poll.h>

namespace quillon {
namespace {

TEST(WakeSignal, StaysRaisedUntilCleared) {
    WakeSignal wake;
    EXPECT_FALSE(wake.wait(0));
    wake.notify();
    wake.notify();
    EXPECT_TRUE(wake.wait(0));
    EXPECT_TRUE(wake.wait(0)) << "waiting does not consume it";
    wake.clear();
    EXPECT_FALSE(wake.wait(0)) << "one clear takes every notification";
    wake.clear();
    EXPECT_FALSE(wake.wait(0));
}

TEST(WakeSignal, ANotifyFromAnotherThreadEndsAWait) {
    WakeSignal wake;
    // The notify may come before this thread has begun to wait; as the signal stays raised, either
    // order ends the wait.
    auto waiter = std::async(std::launch::async, [&] { return wake.wait(-1); });
    wake.notify();
    EXPECT_TRUE(waiter.get());
}

TEST(WakeSignal, ItsDescriptorIsReadableWhileRaised) {
    WakeSignal wake;
    pollfd p{wake.fd(), POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    wake.notify();
    EXPECT_EQ(::poll(&p, 1, 0), 1);
}

}  // namespace
}  // namespace quillon
