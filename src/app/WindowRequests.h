#pragma once
// The main window as the receive and send workers see it (WorkerWindow.h):
// every request is carried out by the window thread while the worker waits,
// as a window message sent to the window would be. Once the window has begun
// to close (refuse()), requests are refused and return value-initialised
// results, so a worker's pass ends and its thread can return.
//
// The receive area, the counter fields and the send button are the
// exception: a worker asks for them after every read and every write, or
// around its payload, needs no answer, and its next request is queued behind
// them anyway, so the window thread handles them in the same order as if the
// worker had waited. They are queued without waiting. Appends to the
// receive area collect in a RecvBatch; the window's DisplayScheduler decides
// when the window shows them and both counters, and each show takes every
// append queued by then and reads the counters as they stand, so never a
// total from before a reset. Should the window thread fall far behind a
// flood, appendRecv() waits for it, so what is queued stays bounded.
//
// Thread safety: the WorkerWindow calls come from the workers; refuse() from
// the window thread. What each request does is in CQuillonDlg_workers.cpp.
#include "DisplayScheduler.h"
#include "RecvBatch.h"
#include "WindowCalls.h"
#include "WorkerWindow.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace quillon {

class CQuillonDlg;

class WindowRequests final : public WorkerWindow {
public:
    explicit WindowRequests(CQuillonDlg& dlg);

    void refuse();

    void showSendCount() override;
    void appendRecv(const RecvPiece& piece) override;
    void takeRead(std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening) override;
    // From the window thread: the reads are queued for the window from now
    // on (the plot is open), or no longer.
    void setReadsWanted(bool wanted) { m_readsWanted.store(wanted); }
    RecvShowPlan showRecv() override;
    SendChecks readSendChecks() override;
    SendPayload takePayload() override;
    void setSendButtonEnabled(bool enabled) override;
    void clearSendArea() override;
    void recvFileFailed(int error) override;

private:
    CQuillonDlg& m_dlg;
    WindowCalls m_calls;
    // Runs on the window thread when the scheduler decides.
    void showQueued();

    // The receive area's appends not yet taken by the window thread.
    std::mutex m_recvMutex;
    std::condition_variable m_recvTaken;
    RecvBatch m_recvQueued;
    bool m_refused = false;
    std::atomic<bool> m_readsWanted{false};
    DisplayScheduler m_display;
    // The send worker's: the payload read together with the checks, and the
    // send area's version it was read at (see takePayload()).
    std::optional<SendPayload> m_payloadAhead;
    std::uint32_t m_payloadAheadVersion = 0;
};

}  // namespace quillon
