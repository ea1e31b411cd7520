#include "CQuillonDlg.h"

#include "NetworkAddress.h"
#include "NetworkTexts.h"
#include "PortHolders.h"
#include "SerialDevice.h"
#include "StatusTexts.h"

#include <QLineEdit>
#include <cerrno>

namespace quillon {

namespace {

// The port's name as the list shows it: the path's last part, or a network
// port's whole address.
QString portName(const std::string& path) {
    if (isNetworkPortName(path)) return QString::fromStdString(path);
    return QString::fromStdString(path.substr(path.rfind('/') + 1));
}

// Read back rather than taken from the members: the rate the adapter really
// makes when its divisor rounds.
SettingsReadBack readBack(SerialDevice& device) {
    SettingsReadBack inEffect;
    inEffect.error = device.readSettings(inEffect.settings);
    return inEffect;
}

}  // namespace

void CQuillonDlg::ShowStatus(const QString& sentence)
{
    if (m_editStatus) {
        m_editStatus->setText(sentence);
        // A long sentence shows its start, not where the last one ended.
        m_editStatus->setCursorPosition(0);
    }
}

void CQuillonDlg::ShowOpened(SerialDevice& device) {
    ShowStatus(statusOpened(portName(m_strPortPath), readBack(device), QString::fromStdString(adapterName(m_adapter))));
}

void CQuillonDlg::ShowBack(SerialDevice& device) {
    ShowStatus(statusBack(portName(m_strPortPath), readBack(device)));
}

void CQuillonDlg::ShowClosed() {
    ShowStatus(statusClosed(portName(m_strPortPath)));
}

void CQuillonDlg::ShowSettingsChanged(SerialDevice& device) {
    ShowStatus(statusSettingsChanged(portName(m_strPortPath), readBack(device)));
}

void CQuillonDlg::ShowSettingsRefused(const SettingsReadBack& inEffect) {
    ShowStatus(statusSettingsRefused(portName(m_strPortPath), inEffect));
}

QString CQuillonDlg::chosenPortName() const {
    return portName(m_strPortPath);
}

void CQuillonDlg::ShowNotSent() {
    ShowStatus(statusNotSent(portName(m_strPortPath)));
}

void CQuillonDlg::ShowChosenPort() {
    if (networkPortChosen()) {
        ShowStatus(statusChosenNetworkPort(QString::fromStdString(m_strPortPath)));
        return;
    }
    const std::string name = portName(m_strPortPath).toStdString();
    if (!name.empty()) ShowStatus(statusChosen(readAdapterIdentity(name, m_roots.sysRoot, m_roots.devRoot)));
}

void CQuillonDlg::ShowOpenRefused(const std::string& path, int error) {
    const QString port = portName(path);
    if (error == EBUSY) ShowStatus(statusBusy(port, portHolders(path, m_roots.lockRoot)));
    else if (error == EACCES) ShowStatus(statusNoAccess(port, QString::fromStdString(deviceGroup(path))));
    else ShowStatus(statusRefused(port, error));
}

}  // namespace quillon
