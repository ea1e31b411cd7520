// Requests of another thread carried out by the window thread, and their
// refusal when the window closes.
#include "WindowCalls.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quillon::test {
namespace {

bool pumpUntil(const std::atomic<bool>& done) {
    for (int i = 0; i < 10000 && !done; ++i) QTest::qWait(1);
    return done;
}

TEST(WindowCallsTest, ARequestRunsOnTheWindowThreadWhileItsCallerWaits) {
    QObject window;
    WindowCalls calls(window);
    QThread* ranOn = nullptr;
    int value = 0;
    bool result = false;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        result = calls.run([&] {
            ranOn = QThread::currentThread();
            value = 42;
        });
        returned = true;
    });
    ASSERT_TRUE(pumpUntil(returned));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_EQ(ranOn, window.thread());
    EXPECT_EQ(value, 42);

    // On the window thread itself the request runs at once.
    value = 0;
    EXPECT_TRUE(calls.run([&] { value = 7; }));
    EXPECT_EQ(value, 7);
}

TEST(WindowCallsTest, TheFollowUpRunsAfterTheCallerIsLetGoAndBeforeAnythingElse) {
    QObject window;
    WindowCalls calls(window);
    std::vector<std::string> order;
    std::atomic<bool> callerReturned{false};
    bool callerWasLetGo = false;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
        calls.run([&] { order.push_back("body"); },
                  [&] {
                      order.push_back("then");
                      // The caller is no longer waiting for this request.
                      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                      while (!callerReturned && std::chrono::steady_clock::now() < deadline)
                          std::this_thread::yield();
                      callerWasLetGo = callerReturned;
                  });
        callerReturned = true;
        calls.post([&] {
            order.push_back("next");
            finished = true;
        });
    });
    ASSERT_TRUE(pumpUntil(finished));
    worker.join();
    EXPECT_TRUE(callerWasLetGo);
    EXPECT_EQ(order, (std::vector<std::string>{"body", "then", "next"}));
}

TEST(WindowCallsTest, AQueuedRequestIsDroppedWhenRefusalComesFirst) {
    QObject window;
    WindowCalls calls(window);
    // The window thread reaches the queued request only after the window
    // has begun to close.
    class RefuseOnArrival : public QObject {
    public:
        explicit RefuseOnArrival(WindowCalls& calls) : m_calls(calls) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MetaCall) m_calls.refuse();
            return false;
        }
        WindowCalls& m_calls;
    } filter(calls);
    window.installEventFilter(&filter);

    bool ran = false;
    bool followedUp = false;
    bool result = true;
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        result = calls.run([&] { ran = true; }, [&] { followedUp = true; });
        returned = true;
    });
    ASSERT_TRUE(pumpUntil(returned));
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(followedUp);
}

TEST(WindowCallsTest, AfterRefusalRequestsReturnAtOnceAndPostedOnesNeverRun) {
    QObject window;
    WindowCalls calls(window);
    bool posted = false;
    calls.post([&] { posted = true; });
    calls.refuse();

    bool ran = false;
    bool result = true;
    // Nothing pumps the window thread here: a refused request must not wait.
    std::thread worker([&] { result = calls.run([&] { ran = true; }); });
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(calls.run([&] { ran = true; }));
    EXPECT_FALSE(ran);
}

TEST(WindowCallsTest, ACallerWaitingWhenRefusalComesReturnsWithoutItsRequestRun) {
    QObject window;
    WindowCalls calls(window);
    bool ran = false;
    std::atomic<bool> calling{false};
    bool result = true;
    std::thread worker([&] {
        calling = true;
        result = calls.run([&] { ran = true; });
    });
    while (!calling) std::this_thread::yield();
    // Whether the request is queued yet or not, refusal releases its caller
    // without this thread running anything.
    calls.refuse();
    worker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(result);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace quillon::test
