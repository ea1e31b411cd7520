#pragma once
// The main window as the receive and send workers see it (WorkerWindow.h):
// every request is carried out by the window thread while the worker waits,
// as a window message sent to the window would be. Once the window has begun
// to close (refuse()), requests are refused and return value-initialised
// results, so a worker's pass ends and its thread can return.
//
// Thread safety: the WorkerWindow calls come from the workers; refuse() from
// the window thread. What each request does is in CQuillonDlg_workers.cpp.
#include "WindowCalls.h"
#include "WorkerWindow.h"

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
};

}  // namespace quillon
