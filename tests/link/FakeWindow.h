#pragma once
// The main window as the workers see it, for tests. One mutex stands for the
// window thread: the workers' requests and the test's own "window thread"
// actions (a counter reset, a change of a check box) run one at a time, in
// the order they take it, as they would on the window thread.
//
// Every request is logged as a line: "recv 4" (a show of the receive area
// and its counter), "send 2", "append text OK\r\n" ("append utf-8 ..." for
// text in UTF-8),
// "append hex 4F 4B ", "append break", "append line → 4F 4B\r\n", "button off", "button on",
// "clear send", "file error 28", "reset recv".
#include "LinkState.h"
#include "WorkerWindow.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillon::test {

struct FakeWindowState {
    std::vector<std::string> log;
    std::string recvArea;    // the bytes of text shown in the receive area
    std::size_t received = 0;  // the bytes read that the appends say they show
    SendChecks checks;       // recvAreaHasText is taken from recvArea
    SendPayload sendArea;
    // A payload handed over in place of the send area's; queue() raises
    // LinkState::m_bPayloadQueued, taking it clears the flag.
    std::optional<SendPayload> queued;
    int requests = 0;
    int payloadsTaken = 0;   // messages that have reached their payload
};

class FakeWindow final : public WorkerWindow {
public:
    explicit FakeWindow(LinkState& link) : m_link(link) {}

    // Runs right after each append has been shown, outside the fake's lock:
    // what the user does the moment a text appears.
    std::function<void()> afterAppend;
    // How far off the window's next show is, as showRecv() reports it; 0:
    // no show coming, so the receive worker just waits for input.
    std::chrono::milliseconds nextShowIn{0};
    // How often the window says it shows (with nextShowIn).
    std::chrono::milliseconds showEvery{40};

    // --- the window thread's own actions ---
    void act(const std::function<void(FakeWindowState&)>& f) { change(f); }
    // The counter reset handler: exchange 0 and show it (logged as "reset recv").
    void resetRecvCount() {
        change([&](FakeWindowState& s) {
            m_link.m_nRecvCount.exchange(0);
            s.log.push_back("reset recv");
        });
    }
    bool waitFor(const std::function<bool(const FakeWindowState&)>& done, int guardMs = 10000) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(guardMs), [&] { return done(m_state); });
    }
    FakeWindowState state() const {
        std::lock_guard lock(m_mutex);
        return m_state;
    }
    std::vector<std::string> log() const { return state().log; }

    // --- WorkerWindow ---
    void showSendCount() override {
        change([&](FakeWindowState& s) { s.log.push_back("send " + std::to_string(m_link.m_nSendCount.load())); });
    }
    // The fake shows an append as soon as it is queued; showRecv() stands
    // for the counter field.
    void appendRecv(const RecvPiece& piece) override {
        change([&](FakeWindowState& s) {
            const std::string text(piece.text);
            switch (piece.how) {
            case RecvAppend::Hex: s.log.push_back("append hex " + text); break;
            case RecvAppend::Text:
                s.log.push_back((piece.encoding == TextEncoding::Utf8 ? "append utf-8 " : "append text ") + text);
                break;
            case RecvAppend::LineBreak: s.log.push_back("append break"); break;
            case RecvAppend::Line: s.log.push_back("append line " + text); break;
            }
            s.recvArea += text;
            s.received += piece.received;
        });
        if (afterAppend) afterAppend();
    }
    RecvShowPlan showRecv() override {
        change([&](FakeWindowState& s) { s.log.push_back("recv " + std::to_string(m_link.m_nRecvCount.load())); });
        RecvShowPlan plan;
        if (nextShowIn.count() > 0) {
            plan.readBy = std::chrono::steady_clock::now() + nextShowIn;
            plan.every = showEvery;
        }
        return plan;
    }
    SendChecks readSendChecks() override {
        SendChecks checks;
        change([&](FakeWindowState& s) {
            checks = s.checks;
            checks.recvAreaHasText = !s.recvArea.empty();
        });
        return checks;
    }
    // What the window does for a quick-send row.
    void queue(SendPayload payload) {
        change([&](FakeWindowState& s) {
            s.queued = std::move(payload);
            m_link.m_bPayloadQueued.store(true);
        });
        m_link.m_wake.notify();
    }
    SendPayload takePayload() override {
        SendPayload payload;
        change([&](FakeWindowState& s) {
            if (s.queued) {
                payload = *s.queued;
                payload.queued = true;
                s.queued.reset();
                m_link.m_bPayloadQueued.store(false);
            } else {
                payload = s.sendArea;
            }
            ++s.payloadsTaken;
        });
        return payload;
    }
    void setSendButtonEnabled(bool enabled) override {
        change([&](FakeWindowState& s) { s.log.push_back(enabled ? "button on" : "button off"); });
    }
    void clearSendArea() override {
        change([](FakeWindowState& s) {
            s.sendArea.bytes.clear();
            s.log.push_back("clear send");
        });
    }
    void recvFileFailed(int error) override {
        change([&](FakeWindowState& s) { s.log.push_back("file error " + std::to_string(error)); });
    }

private:
    void change(const std::function<void(FakeWindowState&)>& f) {
        std::lock_guard lock(m_mutex);
        ++m_state.requests;
        f(m_state);
        m_changed.notify_all();
    }

    LinkState& m_link;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    FakeWindowState m_state;
};

}  // namespace quillon::test
