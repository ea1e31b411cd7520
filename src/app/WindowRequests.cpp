#include "WindowRequests.h"

#include "CQuillonDlg.h"

namespace quillon {

WindowRequests::WindowRequests(CQuillonDlg& dlg) : m_dlg(dlg), m_calls(dlg) {}

void WindowRequests::showRecvCount() {
    m_calls.run([this] { m_dlg.ShowRecvCount(); });
}

void WindowRequests::showSendCount() {
    m_calls.run([this] { m_dlg.ShowSendCount(); });
}

bool WindowRequests::appendRecv(std::string_view cp936Bytes, RecvAppend how) {
    bool recvFileTicked = false;
    m_calls.run([&] { recvFileTicked = m_dlg.AppendRecv(cp936Bytes, how); });
    return recvFileTicked;
}

SendChecks WindowRequests::readSendChecks() {
    SendChecks checks;
    m_calls.run([&] { checks = m_dlg.ReadSendChecks(); });
    return checks;
}

SendPayload WindowRequests::takePayload() {
    SendPayload payload;
    m_calls.run([&] { payload = m_dlg.TakePayload(); });
    return payload;
}

void WindowRequests::setSendButtonEnabled(bool enabled) {
    m_calls.run([this, enabled] { m_dlg.SetSendButtonEnabled(enabled); });
}

void WindowRequests::clearSendArea() {
    m_calls.run([this] { m_dlg.ClearSendArea(); });
}

void WindowRequests::recvFileFailed(int error) {
    // The worker goes on at once; the message box waits for the user on the
    // window thread.
    m_calls.post([this, error] { m_dlg.ReportRecvFileError(error); });
}

}  // namespace quillon
