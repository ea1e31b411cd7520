#pragma once
// The main window: template 102, the link state it shares with the two
// workers, and the handlers of its controls. The handlers live in files by
// concern: CQuillonDlg.cpp (construction, initialisation, shutdown),
// CQuillonDlg_map.cpp (the handler connections), CQuillonDlg_port.cpp (the
// port group), CQuillonDlg_options.cpp, CQuillonDlg_send.cpp (send commands
// and automatic resend), CQuillonDlg_files.cpp (the data source, the receive
// file and their links), CQuillonDlg_workers.cpp (what the workers ask of the
// window), CQuillonDlg_status.cpp (the status line), CQuillonDlg_hotplug.cpp
// (a device unplugged while open, and its return), CQuillonDlg_recv.cpp (the
// receive area's own choices: time stamps, pause, the text encoding),
// CQuillonDlg_history.cpp (the send history), CQuillonDlg_quicksend.cpp (the
// quick-send window) and CQuillonDlg_network.cpp (network ports); the
// line-control group is LineControls.
// The window menu and the About box: CQuillonDlg_layout.cpp; the resizing
// and the splitter bar: MainLayout.
#include "AdapterIdentity.h"
#include "CAddBytes.h"
#include "ConversationChoices.h"
#include "DialogBuilder.h"
#include "HotPlugWatch.h"
#include "LineControls.h"
#include "LinkState.h"
#include "MainLayout.h"
#include "NetworkConnector.h"
#include "NetworkPortList.h"
#include "PortDrain.h"
#include "RecvFile.h"
#include "RecvHold.h"
#include "RecvWorker.h"
#include "SendLists.h"
#include "SendWorker.h"
#include "UucpLock.h"
#include "WindowHotPlug.h"
#include "WindowNetwork.h"
#include "WindowRequests.h"

#include <QDialog>
#include <QIcon>
#include <QString>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QCloseEvent;
class QContextMenuEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;

namespace quillon {

class CHexEdit;
class CMaskedEdit;
class CPlotDlg;
class CQuickSendDlg;
class CRecvView;
class DataSourceFile;
class RecvBatch;
class TemplateComboBox;
struct SettingsReadBack;

// Where the ports are looked for and their lock files kept; tests point
// these at a fake tree.
struct PortRoots {
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    std::string lockRoot = systemLockFolder();
    // Where the lists a user builds up are kept (Remembered.h); empty: the
    // user's configuration folder.
    std::string configFolder;
};

class CQuillonDlg : public QDialog, public LinkState {
    Q_OBJECT

public:
    explicit CQuillonDlg(PortRoots roots = {}, QWidget* parent = nullptr);
    ~CQuillonDlg() override;

    // Creates the controls from the template and initialises the window and
    // the link state; runs once. DoModal() calls it when it has not run.
    void Create();
    // Shows the window centred on the screen and runs it modally.
    int DoModal();

    QWidget* GetDlgItem(int id) const { return dlgItem(this, id); }

    // Stops the workers and waits for them; the controls go with the window
    // object. Runs once, when the window closes or at the latest when the
    // object is destroyed.
    bool DestroyWindow();

    // A command of the window menu: the About box for ID_SYSMENU_ABOUT (any
    // low four bits), else the window's own commands.
    void OnSysCommand(unsigned nID);

    // The bottom line 1067: one short sentence, the newest only, for what no
    // message box says (CQuillonDlg_status.cpp). It adds to the boxes and
    // never stands in for one.
    void ShowStatus(const QString& sentence);
    // The status line after an open: the port, the settings in effect and
    // the adapter; after a refusal of the port at `path`: why, and who holds
    // it; after the device's return: the settings in effect; after a send
    // refused while the device is gone.
    void ShowOpened(SerialDevice& device);
    void ShowOpenRefused(const std::string& path, int error);
    void ShowBack(SerialDevice& device);
    void ShowNotSent();
    // The adapter of the port just chosen in the list.
    void ShowChosenPort();
    // After a close: the port is closed. After a change of the open port's
    // line settings: those in effect, read back; after a refused change:
    // those still in effect.
    void ShowClosed();
    void ShowSettingsChanged(SerialDevice& device);
    void ShowSettingsRefused(const SettingsReadBack& inEffect);

    CAddBytes m_dlgAddBytes{this};
    // The choices of "帧设置..." and "自动应答...", from which the
    // workers' rules are made.
    FrameChoices m_frameChoices;
    ReplyChoices m_replyChoices;
    int m_nLoopInterval = 100;
    QString m_strSendFile;
    QString m_strRecvFile;
    qint64 m_timeSendFile = 0;
    QIcon m_hIcon;
    // Open for writing while check box 1059 is ticked; both workers write it.
    RecvFile m_fileRecv;

    CRecvView* m_editRecv = nullptr;
    CHexEdit* m_editSend = nullptr;
    QPushButton* m_btnSend = nullptr;
    CMaskedEdit* m_editAddrDec = nullptr;
    CMaskedEdit* m_editAddrHex = nullptr;
    QLineEdit* m_editSendCount = nullptr;
    QLineEdit* m_editRecvCount = nullptr;
    QCheckBox* m_chkSendFile = nullptr;
    QCheckBox* m_chkRecvFile = nullptr;
    QLineEdit* m_editStatus = nullptr;
    QLineEdit* m_editLoopTime = nullptr;
    QCheckBox* m_chkLoopSend = nullptr;

    // The layout rectangles, the anchored resizing and the splitter bar 1017.
    MainLayout m_layout{*this};
    // DTR, RTS, break and the modem lines' lamps (ids 1069 to 1076).
    LineControls m_lineControls{*this};

protected:
    virtual bool OnInitDialog();
    virtual void DoDataExchange();
    // Connects every control's event to its handler, in one place.
    void ConnectMessageMap();

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // Port group.
    void EnumeratePorts();
    void OnCbnSelchangePort();
    void OnBnClickedOpenClose();
    void OnBnClickedStopReceive();
    void OnBnClickedStandardBaud();
    void OnCbnSelchangeLineSettings();
    void OnEnChangeCustomBaud();
    bool ApplyLineSettings();

    // Options and counters.
    void OnEnChangeAddrDec();
    void OnBnClickedHexDisplay();
    void OnNMClickClearRecv();
    void OnNMClickClearSend();
    void OnBnClickedHexSend();
    void OnCbnSelchangeMultiMode();
    void OnBnClickedAppendBytes();
    void OnNMClickResetSendCount();
    void OnNMClickResetRecvCount();
    void OnNMClickResetAllCounts();

    // Send commands and automatic resend.
    void OnBnClickedSend();
    void OnEnChangeLoopTime();
    void OnTimer();

    // The receive area's choices (its context menu), for the session.
    void OnRecvStampsToggled(bool on);
    void OnRecvPauseToggled(bool paused);
    void OnEncodingChosen(TextEncoding encoding);
    // The conversation's menu items (CQuillonDlg_conversation.cpp).
    void OnConversationCommand(int command);
    // The send area refused a character the encoding cannot carry.
    void OnSendCharacterRefused(const QString& character);

    // The data source and the receive file.
    void OnBnClickedSendFile();
    void OnBnClickedRecvFile();
    void OnNMClickOpenSendFile();
    void OnNMClickOpenSendFolder();
    void OnNMClickOpenRecvFile();
    void OnNMClickOpenRecvFolder();
    void OnEnChangeSend();
    // The send command's look at the data source: false when it cannot be
    // opened (reported, 1058 cleared) and nothing may be sent.
    bool RefreshSendFile();

    // The send history (CQuillonDlg_history.cpp). Every send the send
    // command asks for is kept, as the send worker will take it.
    void RecordSent(const SendPayload& payload);
    // Ctrl+Up / Ctrl+Down in the send area: the older / newer message.
    void OnHistoryOlder();
    void OnHistoryNewer();
    // Puts a message into the send area: hex input set to its mode through
    // OnBnClickedHexSend, then the text its bytes stand for, as one edit.
    void RecallSent(const SentMessage& message);
    void OnClearHistory();
    // The send area's context menu, after its own items: "历史记录".
    void AddHistoryMenu(QMenu& menu);

    // The quick-send window (CQuillonDlg_quicksend.cpp): opened by the link
    // 1090 and F9; a row sent through the send worker in place of the send
    // area's content, the area untouched.
    void OnNMClickQuickSend();
    // "绘图..." and F10: the plot window (CQuillonDlg_plot.cpp).
    void OnPlot();
    void OnQuickSendRow(int row);
    void OnQuickSendEdited();
    // Shows what a list file said, when it said anything.
    void ShowListStatus(const QString& sentence);

    // Timer 1: each tick of automatic resend requests one send.
    QTimer m_timerResend;
    // The opening the hot-plug watch is about now (HotPlugWatch::watch()'s
    // id); its events about any other are late. 0 before the first open.
    std::uint64_t m_hotPlugOpening = 0;

    // The hot-plug watch, as tests observe it.
    const HotPlugWatch& hotPlugWatch() const { return m_hotPlug; }

private:
    // The workers' requests (WorkerWindow.h), run on the window thread by
    // WindowRequests; CQuillonDlg_workers.cpp.
    friend class WindowRequests;
    // The workers' appends since the last show, and both counters, when
    // the display scheduler decides.
    void ShowReceived(const RecvBatch& batch);
    SendChecks ReadSendChecks();
    // The queued payload when one waits, else the send area's.
    SendPayload TakePayload();
    // The send area's text as bytes and m_bHexSend: what a send of the area
    // takes.
    SendPayload AreaPayload() const;
    // Hands `payload` to the send worker for the next message, in place of
    // the send area's content; DropQueuedSend() takes it back unsent.
    void QueueSend(SendPayload payload);
    void DropQueuedSend();
    void SetSendButtonEnabled(bool enabled);
    void ClearSendArea();
    void ReportRecvFileError(int error);

    // The hot-plug watch's events, run on the window thread by
    // WindowHotPlug; CQuillonDlg_hotplug.cpp.
    friend class WindowHotPlug;
    // Each event names the opening it is about (HotPlugWatch::watch()'s id);
    // one about another opening than m_hotPlugOpening is late and ignored.
    void OnDeviceGone(std::uint64_t opening);
    // Opens the returned device `name` with the line settings in force;
    // refused, the watch offers it again.
    void OnDeviceBack(std::uint64_t opening, const std::string& name);
    // Takes up a network port's connection made again after it was lost.
    void OnConnectionBack(std::uint64_t opening, std::shared_ptr<SerialDevice> device);
    // Takes up `device`, opened again (a returned adapter, a connection made
    // again): the settings in force, the port list, the status line.
    void takeUpReturned(const std::shared_ptr<SerialDevice>& device, const std::string& name);
    // The status line for a returned device that was refused.
    void showBackRefused(const std::string& path, int error);
    // Selects `name` in the port list, adding it when it is not there.
    void listReturnedPort(const std::string& name);

    // Network ports (CQuillonDlg_network.cpp), their events run on the
    // window thread by WindowNetwork.
    friend class WindowNetwork;
    // The user's choice in the port list: its last item opens the network
    // port dialog first.
    void OnPortActivated(int index);
    // The network port dialog; the address taken is remembered and chosen,
    // a cancel puts the earlier choice back.
    void ChooseNetworkPort();
    // Adds the remembered network ports and the dialog's item to the list.
    void listNetworkPorts();
    // Delete on a remembered network port in the open list forgets it.
    bool forgetListedNetworkPort(int index);
    // The port chosen is a network port (m_strPortPath is its address).
    bool networkPortChosen() const;
    // OnCbnSelchangePort for the list's network items: a network port
    // chosen becomes the path; the dialog's item chooses nothing. False for
    // the machine's own ports.
    bool chooseListedNetworkPort();
    // Starts connecting to the network port chosen; the window stays usable
    // and its open button gives up.
    void openNetworkPort();
    void cancelConnect();
    void OnNetworkConnected(std::uint64_t attempt, std::shared_ptr<SerialDevice> device, int error);
    void OnServerConfirmed(NetworkSetting what, std::uint32_t value);
    void OnServerUnconfirmed(NetworkSetting what, std::uint32_t asked);
    void OnServerText(const QString& text);
    // The connection being made (an opening or a return) found a server
    // that speaks no Telnet: it runs as raw TCP.
    void OnRawServer();
    // After a network port was taken up: what the status line and the
    // line-control group say of it.
    void networkTakenUp(bool returned);
    // Receiving starts on a connection just taken up, as the stop box says.
    void receiveFromConnection();
    // The remembered list, said on the status line when it could not be
    // read or kept.
    void rememberNetworkPort(const QString& address);

    ControlFactories controlFactories();
    void InitSystemMenu();
    void installHotKeys();
    // Ctrl+Enter (either Ctrl key, main or keypad Enter) from every control.
    void installSendKeys();
    // Ctrl+Up and Ctrl+Down in the send area, F9 in the window.
    void installHistoryKeys();
    void installQuickSendKey();
    // F10 and the receive area's item "绘图...".
    void installPlotKey();
    // The reads of a show, to the plot window once it exists.
    void FeedPlot(const RecvBatch& batch);
    void StartWorkers();
    void StopWorkers();
    void StopLoopSending();
    // Writes the four line settings to `device` (m_dcb then holds them);
    // shows the refusal.
    bool writeLineSettings(SerialDevice& device);
    // After a refused change on the open port: the members, m_dcb and the
    // lists take the settings the port has, so the window never claims one
    // it does not.
    void takeSettingsInForce(SerialDevice& device);
    // The port chosen (m_strPortPath) as the port list names it: the path's
    // last part, or a network port's whole address; empty when none is.
    QString chosenPortName() const;
    // After the port list was made anew: it shows the port chosen, or, that
    // port gone, its first port, which becomes the port chosen.
    void showChosenInList();
    void closePort();
    void openPort();
    // The one sequence by which an opened device becomes the port in use,
    // for the user's open and for the device's return alike.
    void takeUp(const std::shared_ptr<SerialDevice>& device, AdapterIdentity identity);
    // The port is open as far as the user can tell, but its device went away
    // and is awaited: nothing can be sent now, and nothing is kept for later.
    bool deviceAwaited() const { return m_bPortOpen && !m_hComm.valid(); }
    // Loads the opened data source into the send area in text input; false
    // when it cannot be read.
    bool LoadSendFile(DataSourceFile& file);

    QCheckBox* checkBox(int id) const;
    TemplateComboBox* comboBox(int id) const;
    QLineEdit* lineEdit(int id) const;
    QPushButton* button(int id) const;

    PortRoots m_roots;
    QMenu* m_menuSystem = nullptr;
    bool m_bCreated = false;
    bool m_bDestroyed = false;

    // What the workers read while the receive area is paused ("暂停显示"),
    // shown when it is unpaused (RecvHold.h).
    RecvHold m_recvHold;
    // The reply rows are read from their file the first time the window
    // opens (CQuillonDlg_conversation.cpp).
    bool m_bReplyRowsLoaded = false;
    void PushConversationRules();
    void LoadReplyRows();
    void SaveReplyRows();
    // The status line says once when replies were dropped.
    void ShowRepliesDropped();

    // Counts every change of the send area's text, so that the send worker
    // can tell whether a payload it read is still the send area's.
    std::atomic<std::uint32_t> m_nSendAreaVersion{0};
    // A quick-send row's message waiting for the send worker (with
    // LinkState::m_bPayloadQueued raised); one at a time.
    std::optional<SendPayload> m_queuedPayload;
    // Where every list kept across starts lives (Remembered.h): the user's
    // configuration folder, or the one the roots name.
    Remembered m_remembered{m_roots.configFolder.empty() ? Remembered::defaultFolder()
                                                         : QString::fromStdString(m_roots.configFolder)};
    // The send history and the quick-send list, kept across starts.
    SendLists m_lists{m_remembered};
    // Created when first opened; a child of this window.
    CQuickSendDlg* m_dlgQuickSend = nullptr;
    // Created when first opened; a child of this window.
    CPlotDlg* m_dlgPlot = nullptr;
    WindowRequests m_requests{*this};
    // The open port's adapter, read at the open (window thread).
    AdapterIdentity m_adapter;
    // Why the returned device was last refused (errno), so each new cause is
    // said once while the watch offers it again every second; 0 when none.
    int m_backRefusal = 0;
    // Holds each closed port until what was written to it has left.
    PortDrain m_drains;

    // Network ports: the addresses used before (in m_remembered's folder),
    // the opening under way, and what the server of the open one has confirmed.
    NetworkPortList m_networkPorts{m_remembered};
    bool m_bConnecting = false;
    std::uint64_t m_connectAttempt = 0;
    QString m_serverText;
    bool m_rawNetwork = false;
    // The connection being made was found raw (OnRawServer); taken by
    // networkTakenUp().
    bool m_serverRaw = false;
    bool m_saidNoParity = false;
    LineSettings m_serverSettings;
    unsigned m_serverKnown = 0;
    WindowNetwork m_networkEvents{*this};
    // Before the hot-plug watch, whose reconnections use the events, and
    // after them, so that it ends before they go.
    NetworkConnector m_connector;

    WindowHotPlug m_hotPlugEvents{*this};
    HotPlugWatch m_hotPlug{m_hComm, m_hotPlugEvents, m_roots.sysRoot, m_roots.devRoot, HotPlugWatch::Notice::Inotify,
                           &m_networkEvents};
    // The two worker threads. Last, so that they have ended before anything
    // they use goes.
    RecvWorker m_hRecvThread{*this, m_requests, m_fileRecv};
    SendWorker m_hSendThread{*this, m_requests, m_fileRecv};
};

}  // namespace quillon
