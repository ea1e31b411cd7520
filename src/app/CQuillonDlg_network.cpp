// Network ports: the port list's remembered addresses and its item that
// adds one, opening one without blocking the window, and what its server
// confirms. Lost connections are the hot-plug flow's (CQuillonDlg_hotplug).
#include "CQuillonDlg.h"

#include "CNetworkPortDlg.h"
#include "NetworkTexts.h"
#include "Prompter.h"
#include "Resource.h"
#include "SerialDevice.h"
#include "StatusTexts.h"
#include "TemplateComboBox.h"
#include "WindowTexts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

#include <utility>

namespace quillon {
namespace {

// What an item of the port list is, beside the machine's own ports.
constexpr int kPortKindRole = Qt::UserRole + 1;
enum PortKind { kMachinePort = 0, kNetworkPort = 1, kAddNetworkPortItem = 2 };

const QString kAddNetworkPort = QStringLiteral("添加网络端口...");

int kindOf(const QComboBox& list, int index) {
    return list.itemData(index, kPortKindRole).toInt();
}

// Delete on a highlighted network port of the open list forgets it.
class ForgetKey final : public QObject {
public:
    ForgetKey(QAbstractItemView& view, std::function<bool(int)> forget)
        : QObject(&view), m_view(view), m_forget(std::move(forget)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Delete) return false;
        return m_forget(m_view.currentIndex().row());
    }

private:
    QAbstractItemView& m_view;
    std::function<bool(int)> m_forget;
};

}  // namespace

WindowNetwork::WindowNetwork(CQuillonDlg& dlg) : m_dlg(dlg), m_calls(dlg) {}

void WindowNetwork::confirmed(NetworkSetting what, std::uint32_t value) {
    m_calls.post([&dlg = m_dlg, what, value] { dlg.OnServerConfirmed(what, value); });
}

void WindowNetwork::unconfirmed(NetworkSetting what, std::uint32_t asked) {
    m_calls.post([&dlg = m_dlg, what, asked] { dlg.OnServerUnconfirmed(what, asked); });
}

void WindowNetwork::serverText(std::string text) {
    m_calls.post([&dlg = m_dlg, text = QString::fromUtf8(text)] { dlg.OnServerText(text); });
}

void WindowNetwork::rawServer() {
    // Posted before the opening's end is: the window knows the kind when
    // it takes the connection up.
    m_calls.post([&dlg = m_dlg] { dlg.OnRawServer(); });
}

void WindowNetwork::connected(std::uint64_t attempt, std::shared_ptr<SerialDevice> device, int error) {
    // Dropped unrun with the window: the connection closes with it.
    m_calls.post([&dlg = m_dlg, attempt, device, error] { dlg.OnNetworkConnected(attempt, device, error); });
}

bool CQuillonDlg::networkPortChosen() const {
    return isNetworkPortName(m_strPortPath);
}

void CQuillonDlg::listNetworkPorts() {
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    for (int i = list->count() - 1; i >= 0; --i)
        if (kindOf(*list, i) != kMachinePort) list->removeItem(i);
    for (const QString& address : m_networkPorts.addresses()) {
        list->addItem(address);
        const int index = list->count() - 1;
        list->setItemData(index, kNetworkPort, kPortKindRole);
        list->setItemData(index, networkPortTooltip(address), Qt::ToolTipRole);
    }
    list->addItem(kAddNetworkPort);
    list->setItemData(list->count() - 1, kAddNetworkPortItem, kPortKindRole);
    if (!list->view()->property("quillonForgetKey").toBool()) {
        list->view()->setProperty("quillonForgetKey", true);
        list->view()->installEventFilter(
            new ForgetKey(*list->view(), [this](int index) { return forgetListedNetworkPort(index); }));
    }
}

bool CQuillonDlg::forgetListedNetworkPort(int index) {
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    if (index < 0 || kindOf(*list, index) != kNetworkPort) return false;
    const QString address = list->itemText(index);
    ShowListStatus(m_networkPorts.forget(address));
    list->removeItem(index);
    return true;
}

bool CQuillonDlg::chooseListedNetworkPort() {
    const TemplateComboBox* list = comboBox(IDC_CB_PORT);
    switch (kindOf(*list, list->currentIndex())) {
    case kNetworkPort: m_strPortPath = list->currentText().toStdString(); return true;
    case kAddNetworkPortItem: return true;
    default: return false;
    }
}

void CQuillonDlg::OnPortActivated(int index) {
    if (kindOf(*comboBox(IDC_CB_PORT), index) == kAddNetworkPortItem) {
        ChooseNetworkPort();
        return;
    }
    OnCbnSelchangePort();
    // Also where the machine has no port of its own.
    if (networkPortChosen()) button(IDC_BTN_OPEN)->setEnabled(true);
}

void CQuillonDlg::ChooseNetworkPort() {
    CNetworkPortDlg dialog(this);
    const QString address = dialog.DoModal();
    TemplateComboBox* list = comboBox(IDC_CB_PORT);
    if (address.isEmpty()) {
        // The port chosen before is chosen again.
        const QString earlier = networkPortChosen() ? QString::fromStdString(m_strPortPath)
                                                    : QString::fromStdString(m_strPortPath.substr(m_strPortPath.rfind('/') + 1));
        const int index = list->findText(earlier);
        list->setCurrentIndex(index >= 0 ? index : 0);
        return;
    }
    rememberNetworkPort(address);
    listNetworkPorts();
    list->setCurrentIndex(list->findText(address));
    OnCbnSelchangePort();
    button(IDC_BTN_OPEN)->setEnabled(true);
}

void CQuillonDlg::rememberNetworkPort(const QString& address) {
    // Said once the choice's or the connection's own sentence, which follows
    // at once, has been shown: it would hide this one, said only once.
    const QString said = m_networkPorts.use(address);
    if (!said.isEmpty()) QTimer::singleShot(0, this, [this, said] { ShowStatus(said); });
}

void CQuillonDlg::openNetworkPort() {
    const auto address = parseNetworkAddress(m_strPortPath);
    if (!address) return;
    m_bConnecting = true;
    m_serverText.clear();
    m_serverRaw = false;
    const std::uint64_t attempt = ++m_connectAttempt;
    // The button gives up the connection; nothing else of the port group
    // changes until it stands.
    button(IDC_BTN_OPEN)->setText(kCaptionClose);
    comboBox(IDC_CB_PORT)->setEnabled(false);
    ShowStatus(statusConnecting(QString::fromStdString(m_strPortPath)));
    m_connector.start(*address, m_networkEvents,
                      [&events = m_networkEvents, attempt](std::shared_ptr<SerialDevice> device, int error) {
                          events.connected(attempt, std::move(device), error);
                      });
}

void CQuillonDlg::cancelConnect() {
    m_connector.cancel();
    // A result already posted belongs to an attempt given up.
    ++m_connectAttempt;
    m_bConnecting = false;
    button(IDC_BTN_OPEN)->setText(kCaptionOpen);
    comboBox(IDC_CB_PORT)->setEnabled(true);
    ShowStatus(statusConnectCancelled(QString::fromStdString(m_strPortPath)));
}

void CQuillonDlg::OnNetworkConnected(std::uint64_t attempt, std::shared_ptr<SerialDevice> device, int error) {
    if (attempt != m_connectAttempt || !m_bConnecting) return;
    m_bConnecting = false;
    QPushButton* open = button(IDC_BTN_OPEN);
    const QString address = QString::fromStdString(m_strPortPath);
    if (!device) {
        m_dwLastError = static_cast<std::uint32_t>(error);
        open->setText(kCaptionOpen);
        comboBox(IDC_CB_PORT)->setEnabled(true);
        // Before the box, so the line already says why while the box is up.
        ShowStatus(statusConnectRefused(address, error, m_serverText));
        Prompter::instance().message(this, openErrorText(m_dwLastError), kTitleError, Prompter::Ok);
        return;
    }
    m_bDbcsPending = false;
    if (!writeLineSettings(*device)) {
        open->setText(kCaptionOpen);
        comboBox(IDC_CB_PORT)->setEnabled(true);
        update();
        return;
    }
    AdapterIdentity identity;
    identity.port = m_strPortPath;
    takeUp(device, std::move(identity));
    m_btnSend->setEnabled(true);
    m_bPortOpen = true;
    receiveFromConnection();
    // What the user typed, also when the server turned out raw: the kind is
    // learnt again at each connection.
    rememberNetworkPort(address);
    if (m_hComm.load() == device) networkTakenUp(false);
    update();
}

void CQuillonDlg::receiveFromConnection() {
    // Unlike a terminal's open, nothing is purged: a connection has no input
    // older than itself, and what its server sent once it stood (a device's
    // boot line, said at once) is the device's first words.
    m_bRecvEnable = !checkBox(IDC_CHK_STOP_RECV)->isChecked();
    m_wake.notify();
}

void CQuillonDlg::networkTakenUp(bool returned) {
    const auto address = parseNetworkAddress(m_strPortPath);
    const bool foundRaw = std::exchange(m_serverRaw, false);
    m_rawNetwork = foundRaw || (address && address->protocol == NetworkAddress::Protocol::RawTcp);
    m_saidNoParity = false;
    m_serverKnown = 0;
    const QString port = QString::fromStdString(m_strPortPath);
    if (foundRaw) {
        m_lineControls.portWithoutLineControl(rawServerLineControlsTooltip());
        ShowStatus(statusRawServer(port));
    } else if (m_rawNetwork) {
        m_lineControls.portWithoutLineControl(rawLineControlsTooltip());
        ShowStatus(statusConnectedRaw(port));
    } else {
        ShowStatus(returned ? statusReconnected(port) : statusConnected(port));
    }
}

void CQuillonDlg::OnServerConfirmed(NetworkSetting what, std::uint32_t value) {
    if (!m_bPortOpen || !networkPortChosen()) return;
    unsigned bit = 0;
    switch (what) {
    case NetworkSetting::BaudRate: m_serverSettings.baudRate = value; bit = 1; break;
    case NetworkSetting::DataBits: m_serverSettings.byteSize = static_cast<std::uint8_t>(value); bit = 2; break;
    case NetworkSetting::Parity: m_serverSettings.parity = static_cast<std::uint8_t>(value); bit = 4; break;
    case NetworkSetting::StopBits: m_serverSettings.stopBits = static_cast<std::uint8_t>(value); bit = 8; break;
    default: return;  // the lines and the break: the boxes and lamps show them
    }
    m_serverKnown |= bit;
    // Once all four are known, each answer shows what is in force.
    if (m_serverKnown == 15)
        ShowStatus(statusServerConfirmed(QString::fromStdString(m_strPortPath), m_serverSettings, m_dcb));
}

void CQuillonDlg::OnServerUnconfirmed(NetworkSetting what, std::uint32_t asked) {
    if (!m_bPortOpen || !networkPortChosen()) return;
    ShowStatus(statusServerUnconfirmed(what, asked));
}

void CQuillonDlg::OnRawServer() {
    // Only for a connection being made: the opening under way, or the
    // return of an open port's lost one.
    if (m_bConnecting || (m_bPortOpen && networkPortChosen())) m_serverRaw = true;
}

void CQuillonDlg::OnServerText(const QString& text) {
    // Kept for the refusal's sentence, which follows when the server closes.
    m_serverText = text;
    ShowStatus(statusServerSays(text));
}

}  // namespace quillon
