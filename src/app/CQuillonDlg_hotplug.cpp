// Unplug and return: the port stays open as far as the user can tell while
// its device is gone, and is taken up again when it returns.
#include "CQuillonDlg.h"

#include "PortDiscovery.h"
#include "Resource.h"
#include "SerialDevice.h"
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
    ShowStatus(statusGone(QString::fromStdString(m_adapter.port)));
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
    // Refused for now (udev has not yet given the node to its group, a modem
    // manager is probing it): the watch offers it again. No box: the user
    // asked for nothing.
    if (!device) return;
    const LineSettings settings = lineSettings();
    if (device->applySettings(settings) != 0) return;
    m_dcb = settings;
    m_strPortPath = path;
    m_bDbcsPending = false;
    // Identity again: the name may be new, and by-id links may have come.
    // udev makes its links after the node, so what the re-read lacks is
    // kept from before.
    AdapterIdentity identity =
        mergeIdentity(m_adapter, readAdapterIdentity(name, m_roots.sysRoot, m_roots.devRoot));
    m_hComm.store(device);
    m_hotPlugOpening = m_hotPlug.watch(device, identity);
    m_lineControls.portOpened(device);
    m_adapter = std::move(identity);
    listReturnedPort(name);
    // Purges what came during the open, as an open by the user does, and
    // wakes the workers to find the port.
    OnBnClickedStopReceive();
    LineSettings inEffect = settings;
    device->readSettings(inEffect);
    ShowStatus(statusBack(QString::fromStdString(name), inEffect));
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
