// Unplug and return: the port stays open as far as the user can tell while
// its device is gone, and is taken up again when it returns.
#include "CQuillonDlg.h"

#include "PortDiscovery.h"
#include "Resource.h"
#include "SerialDevice.h"
#include "NetworkTexts.h"
#include "StatusTexts.h"
#include "TemplateComboBox.h"
#include "WindowHotPlug.h"

#include <QCheckBox>

namespace quillon {

WindowHotPlug::WindowHotPlug(CQuillonDlg& dlg) : m_dlg(dlg), m_calls(dlg) {}

void WindowHotPlug::deviceGone(std::uint64_t opening) {
    m_calls.post([&dlg = m_dlg, opening] { dlg.OnDeviceGone(opening); });
}

void WindowHotPlug::deviceBack(std::uint64_t opening, const std::string& name) {
    m_calls.post([&dlg = m_dlg, opening, name] { dlg.OnDeviceBack(opening, name); });
}

void WindowHotPlug::connectionBack(std::uint64_t opening, std::shared_ptr<SerialDevice> device) {
    // Dropped unrun with the window: the connection closes with it.
    m_calls.post([&dlg = m_dlg, opening, device] { dlg.OnConnectionBack(opening, device); });
}

void CQuillonDlg::OnDeviceGone(std::uint64_t opening) {
    // The watch has already emptied the slot; the workers find no port and
    // wait. The window keeps its open state: counters, the receive file,
    // automatic resend and the multi-machine settings carry on as they are.
    if (!m_bPortOpen) return;
    // Posted before the user closed and opened the port again: about a
    // device this window no longer has.
    if (opening != m_hotPlugOpening) return;
    // The line watch holds the device too: let it go, so the descriptor
    // closes and the returning adapter gets its old name.
    m_lineControls.portClosed();
    // A send asked for before the device went and not yet taken is dropped:
    // it must not go out when the device returns, maybe minutes later and
    // into a bootloader. Sends asked for while it is gone are refused
    // (OnBnClickedSend), and automatic resend skips its ticks (OnTimer).
    m_bSendRequest = false;
    DropQueuedSend();
    m_backRefusal = 0;
    const QString port = QString::fromStdString(m_adapter.port);
    ShowStatus(networkPortChosen() ? statusReconnecting(port) : statusGone(port));
}

void CQuillonDlg::OnDeviceBack(std::uint64_t opening, const std::string& name) {
    // A late offer after the user closed the port (or closed and opened it
    // again: another opening's), or one the watch made again while the last
    // was being opened, finds nothing to do.
    if (!m_bPortOpen || m_hComm.valid() || !m_hotPlug.awaiting()) return;
    if (opening != m_hotPlugOpening) return;
    const std::string path = devicePath(name, m_roots.devRoot);
    int error = 0;
    std::shared_ptr<SerialDevice> device = openSerialDevice(path, m_roots.lockRoot, error);
    const LineSettings settings = lineSettings();
    if (device) {
        error = device->applySettings(settings);
        if (error != 0) device.reset();
    }
    if (!device) {
        showBackRefused(path, error);
        return;
    }
    m_dcb = settings;
    m_strPortPath = path;
    takeUpReturned(device, name);
}

void CQuillonDlg::OnConnectionBack(std::uint64_t opening, std::shared_ptr<SerialDevice> device) {
    if (!m_bPortOpen || m_hComm.valid() || !m_hotPlug.awaiting()) return;
    if (opening != m_hotPlugOpening) return;
    // The server set its own configuration for the new connection: the
    // settings in force go again (a raw TCP port takes none).
    const LineSettings settings = lineSettings();
    if (const int error = device->applySettings(settings); error != 0 && error != kNotOverRawTcp) {
        ShowStatus(statusRefused(QString::fromStdString(m_adapter.port), error));
        return;
    }
    m_dcb = settings;
    takeUpReturned(device, m_adapter.port);
}

void CQuillonDlg::takeUpReturned(const std::shared_ptr<SerialDevice>& device, const std::string& name) {
    m_backRefusal = 0;
    m_bDbcsPending = false;
    if (networkPortChosen()) {
        takeUp(device, m_adapter);
    } else {
        // Identity again: the name may be new, and by-id links may have
        // come; udev makes its links after the node, so what the re-read
        // lacks is kept from before.
        takeUp(device, mergeIdentity(m_adapter, readAdapterIdentity(name, m_roots.sysRoot, m_roots.devRoot)));
        listReturnedPort(name);
    }
    // A terminal's queue is purged of what came during the open, as an
    // open by the user does; a connection's is not (receiveFromConnection).
    // Either wakes the workers to find the port.
    if (networkPortChosen()) receiveFromConnection();
    else OnBnClickedStopReceive();
    if (m_hComm.load() != device) return;
    if (networkPortChosen()) networkTakenUp(true);
    else ShowBack(*device);
}

void CQuillonDlg::showBackRefused(const std::string& path, int error) {
    // Refused for now (udev has not yet given the node to its group, a modem
    // manager is probing it, brltty has taken it): the watch offers it again
    // every second. No box, the user asked for nothing; but the line says
    // why the port is not back, once for each new cause, so that it does not
    // say "waiting" for ever while something else holds the device.
    if (error == m_backRefusal) return;
    m_backRefusal = error;
    ShowOpenRefused(path, error);
}

void CQuillonDlg::listReturnedPort(const std::string& name) {
    // The list shows the port the user closes and opens again: an adapter
    // back under another name is shown under it. (The list is built afresh
    // each time it drops down, which then also drops the old name.)
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    const QString listed = QString::fromStdString(name);
    int index = list->findText(listed);
    if (index < 0) {
        index = list->addString(listed);
        list->setItemData(index, adapterTooltip(m_adapter), Qt::ToolTipRole);
    }
    list->setCurrentIndex(index);
}

}  // namespace quillon
