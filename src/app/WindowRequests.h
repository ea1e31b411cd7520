#pragma once
// The main window as the receive and send workers see it (WorkerWindow.h):
// every request is carried out by the window thread while the worker waits,
// as a window message sent to the window would be. Once the window has begun
// to close (refuse()), requests are refused and return value-initialised
// results, so a worker's pass ends and its thread can return.
//
// The counter fields and the send button are the exception: a worker asks
// for them after every read and every write, or around its payload, needs no
// answer, and its next request is queued behind them anyway, so the window
// thread handles them in the same order as if the worker had waited. They
// are queued without waiting. Of each counter at most one request is queued
// at a time; it shows the counter as it stands when the window thread runs
// it, so it also shows any addition made after it was queued, and never a
// total from before a reset.
//
// Thread safety: the WorkerWindow calls come from the workers; refuse() from
// the window thread. What each request does is in CQuillonDlg_workers.cpp.
#include "WindowCalls.h"
#include "WorkerWindow.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace quillon {

class CQuillonDlg;

class WindowRequests final : public WorkerWindow {
public:
    explicit WindowRequests(CQuillonDlg& dlg);

    void refuse() { m_calls.refuse(); }

    void showRecvCount() override;
    void showSendCount() override;
    bool appendRecv(std::string_view cp936Bytes, RecvAppend how) override;
    SendChecks readSendChecks() override;
    SendPayload takePayload() override;
    void setSendButtonEnabled(bool enabled) override;
    void clearSendArea() override;
    void recvFileFailed(int error) override;

private:
    CQuillonDlg& m_dlg;
    WindowCalls m_calls;
    std::atomic<bool> m_recvCountQueued{false};
    std::atomic<bool> m_sendCountQueued{false};
    // The send worker's: the payload read together with the checks, and the
    // send area's version it was read at (see takePayload()).
    std::optional<SendPayload> m_payloadAhead;
    std::uint32_t m_payloadAheadVersion = 0;
};

}  // namespace quillon
