#pragma once
// What network ports tell the window (NetworkDevice.h's NetworkEvents, and
// the end of an opening NetworkConnector made), carried to the window
// thread: each is posted, never run while the telling thread waits. After
// refuse() (the window closing) they are dropped.
#include "NetworkDevice.h"
#include "WindowCalls.h"

#include <memory>

namespace quillon {

class CQuillonDlg;

class WindowNetwork final : public NetworkEvents {
public:
    explicit WindowNetwork(CQuillonDlg& dlg);
    void refuse() { m_calls.refuse(); }

    void confirmed(NetworkSetting what, std::uint32_t value) override;
    void unconfirmed(NetworkSetting what, std::uint32_t asked) override;
    void serverText(std::string text) override;
    void rawServer() override;
    // The opening `attempt` ended: connected as `device`, or refused.
    void connected(std::uint64_t attempt, std::shared_ptr<SerialDevice> device, int error);

private:
    CQuillonDlg& m_dlg;
    WindowCalls m_calls;
};

}  // namespace quillon
