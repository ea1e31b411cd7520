#pragma once
// The hot-plug watch's events (HotPlugWatch.h) carried to the window thread:
// each is posted, never run while the watch's thread waits, so the watch
// never waits for the window. After refuse() (the window closing) they are
// dropped.
#include "HotPlugWatch.h"
#include "WindowCalls.h"

namespace quillon {

class CQuillonDlg;

class WindowHotPlug final : public HotPlugEvents {
public:
    explicit WindowHotPlug(CQuillonDlg& dlg);
    void refuse() { m_calls.refuse(); }

    void deviceGone(std::uint64_t opening) override;
    void deviceBack(std::uint64_t opening, const std::string& name) override;
    void connectionBack(std::uint64_t opening, std::shared_ptr<SerialDevice> device) override;

private:
    CQuillonDlg& m_dlg;
    WindowCalls m_calls;
};

}  // namespace quillon
