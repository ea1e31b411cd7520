// Construction, initialisation and shutdown of the main window.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "CMaskedEdit.h"
#include "CQuickSendDlg.h"
#include "CRecvView.h"
#include "DialogTemplate.h"
#include "HexDigits.h"
#include "Icon134.h"
#include "Resource.h"
#include "SendAreaLimit.h"
#include "StatusTexts.h"
#include "TemplateComboBox.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

namespace quillon {

CQuillonDlg::CQuillonDlg(PortRoots roots, QWidget* parent)
    : QDialog(parent), m_hIcon(icon134()), m_roots(std::move(roots)) {
    // A main window of its own: caption, window menu, sizing border,
    // minimise and maximise boxes and a taskbar entry.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    m_timerResend.setTimerType(Qt::PreciseTimer);
    connect(&m_timerResend, &QTimer::timeout, this, &CQuillonDlg::OnTimer);
}

CQuillonDlg::~CQuillonDlg() {
    DestroyWindow();
}

ControlFactories CQuillonDlg::controlFactories() {
    return {
        {IDC_EDIT_RECV, [](QWidget* parent) { return new CRecvView(parent); }},
        {IDC_EDIT_SEND, [](QWidget* parent) { return new CHexEdit(parent); }},
        {IDC_EDIT_ADDR_DEC, [](QWidget* parent) { return new CMaskedEdit(parent); }},
        {IDC_EDIT_ADDR_HEX, [](QWidget* parent) { return new CMaskedEdit(parent); }},
    };
}

void CQuillonDlg::Create() {
    if (m_bCreated) return;
    m_bCreated = true;
    OnInitDialog();
}

int CQuillonDlg::DoModal() {
    Create();
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    return exec();
}

void CQuillonDlg::DoDataExchange() {
    m_editSend = qobject_cast<CHexEdit*>(GetDlgItem(IDC_EDIT_SEND));
    m_editRecv = qobject_cast<CRecvView*>(GetDlgItem(IDC_EDIT_RECV));
    m_btnSend = qobject_cast<QPushButton*>(GetDlgItem(IDC_BTN_SEND));
    m_editAddrDec = qobject_cast<CMaskedEdit*>(GetDlgItem(IDC_EDIT_ADDR_DEC));
    m_editAddrHex = qobject_cast<CMaskedEdit*>(GetDlgItem(IDC_EDIT_ADDR_HEX));
    m_editSendCount = lineEdit(IDC_EDIT_SEND_COUNT);
    m_editRecvCount = lineEdit(IDC_EDIT_RECV_COUNT);
    m_chkSendFile = checkBox(IDC_CHK_SEND_FILE);
    m_chkRecvFile = checkBox(IDC_CHK_RECV_FILE);
    m_editStatus = lineEdit(IDC_EDIT_STATUS);
    m_editLoopTime = lineEdit(IDC_EDIT_LOOP_TIME);
    m_chkLoopSend = checkBox(IDC_CHK_LOOP_SEND);
}

bool CQuillonDlg::OnInitDialog() {
    buildDialog(*this, dialogTemplate102(), controlFactories());
    DoDataExchange();
    ConnectMessageMap();
    m_lineControls.attach();
    connect(&m_lineControls, &LineControls::tell, this, &CQuillonDlg::ShowStatus);

    InitSystemMenu();

    setWindowIcon(m_hIcon);

    // Before any control is moved or resized.
    m_layout.CaptureLayout();

    // The network ports used before, listed after the machine's own.
    const QString networkPortsSaid = m_networkPorts.load();
    EnumeratePorts();
    OnCbnSelchangePort();

    // Selections set here run no selection handler (only `activated` does).
    // The machine's first port; without one, nothing (the network items
    // that follow are no start selection).
    comboBox(IDC_CB_PORT)->setCurrentIndex(m_nPortCount != 0 ? 0 : -1);
    comboBox(IDC_CB_MULTI)->setCurrentIndex(0);
    comboBox(IDC_CB_BAUD)->setCurrentIndex(12);
    comboBox(IDC_CB_PARITY)->setCurrentIndex(0);
    comboBox(IDC_CB_DATABITS)->setCurrentIndex(4);
    comboBox(IDC_CB_STOPBITS)->setCurrentIndex(0);

    QLineEdit* customBaud = lineEdit(IDC_EDIT_BAUD);
    customBaud->setMaxLength(6);
    customBaud->setText(QStringLiteral("115200"));

    // In code page 936 bytes, as they go out: the send worker takes as many.
    m_editSend->setTextLimit(static_cast<int>(kSendAreaBytes));

    m_layout.CreateSplitter();

    m_bPortOpen = false;
    m_nBaudRate = 115200;
    m_byByteSize = 8;
    m_byParity = kParityNone;
    m_byStopBits = kStopOne;
    m_bDbcsPending = false;
    m_bRecvEnable = false;
    m_bSendRequest = false;
    m_bHexDisplay = false;
    m_bHexSend = false;
    m_bSendThreadRun = false;
    m_bLoopSending = false;
    m_nLoopInterval = 100;

    m_editAddrDec->SetValidChars(QStringLiteral("0123456789"));
    m_editAddrDec->setMaxLength(3);
    m_editAddrDec->setText(QStringLiteral("001"));
    m_editAddrHex->SetValidChars(QString::fromLatin1(kHexDigitChars));
    m_editAddrHex->setMaxLength(2);
    m_editAddrHex->setText(QStringLiteral("01"));

    m_editLoopTime->setMaxLength(4);
    m_editLoopTime->setText(QStringLiteral("1"));

    m_byAddress = 1;
    m_dlgAddBytes.m_nAppendType = kAppendCr;

    m_editSendCount->setText(QStringLiteral("发送：0"));
    m_editRecvCount->setText(QStringLiteral("接收：0"));

    installHotKeys();
    installSendKeys();
    installHistoryKeys();
    installQuickSendKey();
    installPlotKey();

    checkBox(IDC_CHK_LINE_BREAK)->setChecked(true);
    checkBox(IDC_CHK_STD_BAUD)->setChecked(true);
    OnBnClickedStandardBaud();

    // The send history and the quick-send list from the last run. What
    // could not be taken of any list is said on the status line, together:
    // one sentence would hide the other.
    ShowListStatus(statusJoined({networkPortsSaid, m_lists.load()}));

    // Last, once every member they read has its starting value.
    StartWorkers();

    return true;
}

void CQuillonDlg::installHotKeys() {
    // Window shortcuts rather than a global key grab, which would take Ctrl+D
    // from every terminal on the desktop. They belong to the send area, so
    // they go when it goes.
    const std::pair<QKeyCombination, int> keys[] = {
        {Qt::CTRL | Qt::Key_D, CHexEdit::kHotKeyPasteDec},
        {Qt::CTRL | Qt::Key_H, CHexEdit::kHotKeyPasteHex},
    };
    for (const auto& [key, id] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), m_editSend);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_editSend, [edit = m_editSend, hotKey = id] { edit->OnHotKey(hotKey); });
    }
}

void CQuillonDlg::installSendKeys() {
    // The shortcut map sees a key before the focused control does, so the
    // send area inserts no line break for Ctrl+Enter. Qt does not tell the
    // two Ctrl keys apart, so either one serves. The keypad's Enter is its
    // own key. Only Ctrl is asked for: with Shift or Alt held as well the
    // key still sends, and a shortcut matches its modifiers exactly, so
    // each combination has its own.
    for (const Qt::KeyboardModifiers held :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier), Qt::KeyboardModifiers(Qt::AltModifier),
          Qt::ShiftModifier | Qt::AltModifier}) {
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier | held;
        for (const QKeyCombination key : {QKeyCombination(ctrl, Qt::Key_Return), QKeyCombination(ctrl, Qt::Key_Enter),
                                          QKeyCombination(ctrl | Qt::KeypadModifier, Qt::Key_Enter)}) {
            auto* shortcut = new QShortcut(QKeySequence(key), this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, &CQuillonDlg::OnBnClickedSend);
        }
    }
}

void CQuillonDlg::keyPressEvent(QKeyEvent* event) {
    // Escape never closes the main window; the close box and Alt+F4 do.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CQuillonDlg::done(int result) {
    DestroyWindow();
    QDialog::done(result);
}

bool CQuillonDlg::DestroyWindow() {
    if (m_bDestroyed) return true;
    m_bDestroyed = true;
    // The quick-send rows as they stand, a field still being edited
    // included, are kept; the window goes before this one's members.
    if (m_dlgQuickSend) {
        disconnect(m_dlgQuickSend, nullptr, this, nullptr);
        m_lists.setQuickSend(m_dlgQuickSend->Rows());
        delete m_dlgQuickSend;
        m_dlgQuickSend = nullptr;
    }
    // Timer 1 ends with the window.
    m_timerResend.stop();
    m_bLoopSending = false;
    StopWorkers();
    return true;
}

void CQuillonDlg::StartWorkers() {
    // Each sets its run flag before its thread exists, so a close that comes
    // first still ends it.
    m_hRecvThread.start();
    m_hSendThread.start();
    m_hotPlug.start();
}

void CQuillonDlg::StopWorkers() {
    // A worker may be waiting for a request that only this thread can run.
    // Refusing them from now on, queued ones included, lets it finish its pass
    // at once with "nothing to do".
    m_requests.refuse();
    // The watch never waits for this thread: its events are posted, and
    // dropped from now on.
    m_hotPlugEvents.refuse();
    m_networkEvents.refuse();
    m_connector.cancel();
    m_hotPlug.stop();
    // The line watch may wait inside the driver, where closing the port does
    // not reach it.
    m_lineControls.stop();
    m_hRecvThread.requestStop();
    m_hSendThread.requestStop();
    m_wake.notify();
    // A write the line does not take (a device that reads nothing) would
    // hold the send worker for ever; closing the port ends it. What was
    // written before still goes out, waited for below.
    m_drains.add(m_hComm.close(), m_dcb);
    m_bPortOpen = false;
    m_bRecvEnable = false;
    // The loop of WorkerThread.h: never a plain join while a worker could
    // still be waiting on this thread.
    while (!m_hRecvThread.waitFinished(2) || !m_hSendThread.waitFinished(2))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_hRecvThread.join();
    m_hSendThread.join();
    // Each drain ends within its limit (2 s at most); the window goes on
    // handling events meanwhile.
    while (!m_drains.waitIdle(2)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QCheckBox* CQuillonDlg::checkBox(int id) const {
    return qobject_cast<QCheckBox*>(GetDlgItem(id));
}

TemplateComboBox* CQuillonDlg::comboBox(int id) const {
    return qobject_cast<TemplateComboBox*>(GetDlgItem(id));
}

QLineEdit* CQuillonDlg::lineEdit(int id) const {
    return qobject_cast<QLineEdit*>(GetDlgItem(id));
}

QPushButton* CQuillonDlg::button(int id) const {
    return qobject_cast<QPushButton*>(GetDlgItem(id));
}

}  // namespace quillon
