#pragma once
#include <QTest>

#include <chrono>
#include <functional>

namespace quillon::test {

// Pumps the window thread's events until `done` holds or a guard time passes;
// the guard only keeps a failing test from hanging. The workers need the
// window thread for what they ask of the window, so tests wait this way
// rather than block.
inline bool waitFor(const std::function<bool()>& done, int guardMs = 10000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(guardMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QTest::qWait(1);
    }
    return true;
}

}  // namespace quillon::test
