#pragma once
// Ends the test process with a message when a call that joins a thread (a
// watch's stop(), a window's close) has not returned within the limit.
// Without it a thread that never ends holds the test silently until ctest's
// timeout kills it. The test cannot go on either way: the thread still uses
// objects the test would destroy next, so the process ends here, with the
// message on stderr and a failing exit status.
//
//     { Watchdog guard("HotPlugWatch::stop()"); watch.stop(); }
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace quillon::test {

class Watchdog {
public:
    explicit Watchdog(std::string what, std::chrono::milliseconds limit = std::chrono::seconds(10))
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock lock(m_mutex);
              if (m_changed.wait_for(lock, limit, [this] { return m_returned; })) return;
              std::fprintf(stderr, "%s has not returned within %lld ms: a thread it waits for hangs\n", what.c_str(),
                           static_cast<long long>(limit.count()));
              std::fflush(stderr);
              std::_Exit(EXIT_FAILURE);
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_returned = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_returned = false;
    // Last: it starts once the members it uses exist.
    std::thread m_thread;
};

}  // namespace quillon::test
