// The port group: the port list, opening and closing, stopping the receive
// side, and the four line settings.
#include "CQuillonDlg.h"

#include "PortDiscovery.h"
#include "Prompter.h"
#include "Resource.h"
#include "SerialDevice.h"
#include "StatusTexts.h"
#include "TemplateComboBox.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

namespace {

void showError(QWidget* owner, const QString& text) {
    Prompter::instance().message(owner, text, kTitleError, Prompter::Ok);
}

}  // namespace

void CQuillonDlg::EnumeratePorts() {
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    m_nPortCount = 0;
    list->clear();
    for (const std::string& name : discoverPorts(m_roots.sysRoot, m_roots.devRoot)) {
        const int index = list->addString(QString::fromStdString(name));
        const AdapterIdentity identity = readAdapterIdentity(name, m_roots.sysRoot, m_roots.devRoot);
        list->setItemData(index, adapterTooltip(identity), Qt::ToolTipRole);
        ++m_nPortCount;
    }
    // After the machine's own ports, so that their start selection stays.
    listNetworkPorts();
    button(IDC_BTN_OPEN)->setEnabled(m_nPortCount != 0);
    showChosenInList();
    if (m_nPortCount == 0) showError(this, QStringLiteral("对不起!您的电脑没有串口，无法使用此程序"));
}

void CQuillonDlg::showChosenInList() {
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    // Made anew, the list would show its first item while the port chosen
    // before stays the one that opens: it shows that port again. Before
    // the first choice (start-up) nothing is chosen yet.
    const QString chosen = chosenPortName();
    const int index = chosen.isEmpty() ? -1 : list->findText(chosen);
    if (index >= 0) {
        list->setCurrentIndex(index);
        // A network port opens also where the machine has no port of its own.
        if (networkPortChosen()) button(IDC_BTN_OPEN)->setEnabled(true);
        return;
    }
    // The first port; without one, none (the network items that follow are
    // no start selection).
    list->setCurrentIndex(m_nPortCount != 0 ? 0 : -1);
    if (chosen.isEmpty()) return;
    // The port chosen is gone (an adapter unplugged, a virtual pair ended):
    // the port shown becomes the port chosen, and the user is told.
    OnCbnSelchangePort();
    ShowStatus(statusChosenGone(chosen, chosenPortName()));
}

void CQuillonDlg::OnCbnSelchangePort() {
    // A network port's path is its address; the dialog's item is no port.
    if (chooseListedNetworkPort()) return;
    // With no port (only at start-up) the path is the directory alone.
    const std::string name = m_nPortCount != 0 ? comboBox(IDC_CB_PORT)->currentText().toStdString() : std::string();
    m_strPortPath = devicePath(name, m_roots.devRoot);
}

void CQuillonDlg::OnBnClickedOpenClose() {
    if (m_bConnecting)
        cancelConnect();
    else if (m_bPortOpen)
        closePort();
    else
        openPort();
}

void CQuillonDlg::closePort() {
    // The slot marks the device closing, which ends any call a worker is in
    // and keeps the descriptor alive until that worker lets go: no worker
    // meets a closed or reused descriptor, and nothing here waits for one.
    // Closing also ends the wait for a device that went. What was written
    // and has not yet left still goes out (PortDrain.h).
    m_hotPlug.forget();
    m_drains.add(m_hComm.close(), m_dcb);
    m_lineControls.portClosed();
    m_rawNetwork = false;
    m_bPortOpen = false;
    m_bRecvEnable = false;
    // Automatic resend ends with the port, and a request still pending (a
    // tick that came while a message was under way) goes with it; the send
    // worker would otherwise serve it, unasked, on the next port opened.
    // This also wakes the workers to find the port closed.
    StopLoopSending();
    // A quick-send row not yet taken goes too, for the same reason.
    DropQueuedSend();

    button(IDC_BTN_OPEN)->setText(kCaptionOpen);
    comboBox(IDC_CB_PORT)->setEnabled(true);
    m_btnSend->setEnabled(false);
    // What the line said of the open port (its settings, a device awaited,
    // a connection) is no longer true.
    ShowClosed();
    update();
}

void CQuillonDlg::openPort() {
    QPushButton* open = button(IDC_BTN_OPEN);
    if (open->text() != kCaptionOpen) return;
    if (networkPortChosen()) {
        openNetworkPort();
        return;
    }

    int error = 0;
    std::shared_ptr<SerialDevice> device = openSerialDevice(m_strPortPath, m_roots.lockRoot, error);
    if (!device) {
        m_dwLastError = static_cast<std::uint32_t>(error);
        // Before the box, so the line already says why while the box is up.
        ShowOpenRefused(m_strPortPath, error);
        showError(this, openErrorText(m_dwLastError));
        return;
    }
    // The queue sizes asked for elsewhere have no counterpart here: the
    // kernel sizes a terminal's queues itself.
    open->setText(kCaptionClose);
    m_bDbcsPending = false;
    if (!writeLineSettings(*device)) {
        // Dropping the last reference closes the descriptor.
        device.reset();
        m_bPortOpen = false;
        open->setText(kCaptionOpen);
        update();
        return;
    }
    takeUp(device, readAdapterIdentity(m_strPortPath.substr(m_strPortPath.rfind('/') + 1), m_roots.sysRoot,
                                       m_roots.devRoot));
    comboBox(IDC_CB_PORT)->setEnabled(false);
    m_btnSend->setEnabled(true);
    m_bPortOpen = true;
    OnBnClickedStopReceive();
    // Not when the device went away while it was being taken up: the
    // status line says that instead.
    if (m_hComm.load() == device) ShowOpened(*device);
    update();
}

void CQuillonDlg::takeUp(const std::shared_ptr<SerialDevice>& device, AdapterIdentity identity) {
    m_adapter = std::move(identity);
    // The slot first: the watch lets go of a device that hangs up only if
    // the slot holds it (PortSlot::closeIf), so a device watched before it
    // is stored would, hanging up in between, be stored dead and refuse
    // every return.
    m_hComm.store(device);
    // The watch before the lines: raising or dropping DTR resets many
    // boards, and one that re-enumerates hangs up right there.
    m_hotPlugOpening = m_hotPlug.watch(device, m_adapter);
    m_lineControls.portOpened(device);
}

void CQuillonDlg::OnBnClickedStopReceive() {
    if (!checkBox(IDC_CHK_STOP_RECV)->isChecked()) {
        // What arrived while receiving was stopped, or during the open, is
        // not shown.
        if (m_bPortOpen) {
            if (const auto device = m_hComm.load()) device->purgeInput();
        }
        m_bRecvEnable = true;
    } else {
        m_bRecvEnable = false;
    }
    m_wake.notify();
}

void CQuillonDlg::OnBnClickedStandardBaud() {
    // Only which control shows changes; the rate in force stays until the
    // next selection or edit.
    const bool standard = checkBox(IDC_CHK_STD_BAUD)->isChecked();
    comboBox(IDC_CB_BAUD)->setVisible(standard);
    lineEdit(IDC_EDIT_BAUD)->setVisible(!standard);
}

void CQuillonDlg::OnCbnSelchangeLineSettings() {
    const QString baudText = checkBox(IDC_CHK_STD_BAUD)->isChecked() ? comboBox(IDC_CB_BAUD)->currentText()
                                                                      : lineEdit(IDC_EDIT_BAUD)->text();
    m_nBaudRate = baudFromText(baudText.toStdString());
    m_byParity = parityFromIndex(comboBox(IDC_CB_PARITY)->currentIndex(), m_byParity);
    m_byByteSize = byteSizeFromIndex(comboBox(IDC_CB_DATABITS)->currentIndex());
    m_byStopBits = stopBitsFromIndex(comboBox(IDC_CB_STOPBITS)->currentIndex(), m_byStopBits);
    if (m_bPortOpen) ApplyLineSettings();
}

void CQuillonDlg::OnEnChangeCustomBaud() {
    m_nBaudRate = baudFromText(lineEdit(IDC_EDIT_BAUD)->text().toStdString());
    if (m_bPortOpen) ApplyLineSettings();
}

bool CQuillonDlg::ApplyLineSettings() {
    const auto device = m_hComm.load();
    if (!device) return false;
    if (!writeLineSettings(*device)) {
        takeSettingsInForce(*device);
        return false;
    }
    // A network port's server answers each setting; the line says what it
    // confirmed (OnServerConfirmed).
    if (!networkPortChosen()) ShowSettingsChanged(*device);
    return true;
}

bool CQuillonDlg::writeLineSettings(SerialDevice& device) {
    const LineSettings asked = lineSettings();
    const int error = device.applySettings(asked);
    // A raw TCP port carries no settings; the status line said so when it
    // opened.
    if (error == 0 || error == kNotOverRawTcp) {
        m_dcb = asked;
        // The default silence of a frame follows the line's rate.
        PushConversationRules();
        return true;
    }
    m_dwLastError = static_cast<std::uint32_t>(error);
    showError(this, QStringLiteral("设置端口属性错误:") + QString::number(m_dwLastError));
    return false;
}

void CQuillonDlg::takeSettingsInForce(SerialDevice& device) {
    // A refused change leaves the line as it was, or as the driver made it
    // of what it would not take: what it reports is what is in force. When
    // it cannot say, the settings last taken stand.
    SettingsReadBack inEffect;
    inEffect.error = device.readSettings(inEffect.settings);
    const LineSettings& s = inEffect.error == 0 ? inEffect.settings : m_dcb;
    m_dcb = s;
    m_nBaudRate = s.baudRate;
    m_byByteSize = s.byteSize;
    m_byStopBits = s.stopBits;
    // In multi-machine mode the send worker sets mark or space parity
    // itself; the parity box keeps the user's choice for when it ends.
    const bool multiMachine = comboBox(IDC_CB_MULTI)->currentIndex() != 0;
    if (!multiMachine) m_byParity = s.parity;

    // Selections set here run no handler (only `activated` does). The custom
    // rate field keeps what is being typed into it: rewritten under the
    // keys, it could never be emptied to type a new rate.
    TemplateComboBox* baud = comboBox(IDC_CB_BAUD);
    const int rate = baud->findText(QString::number(s.baudRate));
    if (rate >= 0) baud->setCurrentIndex(rate);
    if (!multiMachine) comboBox(IDC_CB_PARITY)->setCurrentIndex(s.parity);
    comboBox(IDC_CB_DATABITS)->setCurrentIndex(s.byteSize - byteSizeFromIndex(0));
    comboBox(IDC_CB_STOPBITS)->setCurrentIndex(s.stopBits);
    ShowSettingsRefused(inEffect);
}

}  // namespace quillon
