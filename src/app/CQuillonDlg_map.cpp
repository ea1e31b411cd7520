// The main window's handler connections, in one place.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "CMaskedEdit.h"
#include "CRecvView.h"
#include "Resource.h"
#include "TemplateComboBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace quillon {

void CQuillonDlg::ConnectMessageMap() {
    // `activated` is the user's choice in a drop-down list; a selection set
    // by the program runs no handler. `clicked` likewise comes from the user
    // only, while `textChanged` follows every change of an edit's text,
    // also one the program makes.
    connect(button(IDC_BTN_OPEN), &QPushButton::clicked, this, &CQuillonDlg::OnBnClickedOpenClose);
    connect(comboBox(IDC_CB_PORT), &TemplateComboBox::dropDown, this, &CQuillonDlg::EnumeratePorts);
    connect(comboBox(IDC_CB_PORT), &QComboBox::activated, this, &CQuillonDlg::OnPortActivated);
    // The user's choice only: start-up's selection leaves the line empty.
    connect(comboBox(IDC_CB_PORT), &QComboBox::activated, this, &CQuillonDlg::ShowChosenPort);
    for (int id : {IDC_CB_BAUD, IDC_CB_PARITY, IDC_CB_DATABITS, IDC_CB_STOPBITS})
        connect(comboBox(id), &QComboBox::activated, this, &CQuillonDlg::OnCbnSelchangeLineSettings);
    connect(checkBox(IDC_CHK_STD_BAUD), &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedStandardBaud);
    connect(lineEdit(IDC_EDIT_BAUD), &QLineEdit::textChanged, this, &CQuillonDlg::OnEnChangeCustomBaud);
    connect(checkBox(IDC_CHK_STOP_RECV), &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedStopReceive);
    connect(checkBox(IDC_CHK_HEX_DISPLAY), &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedHexDisplay);
    connect(checkBox(IDC_CHK_HEX_SEND), &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedHexSend);
    connect(checkBox(IDC_CHK_APPEND), &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedAppendBytes);
    connect(comboBox(IDC_CB_MULTI), &QComboBox::activated, this, &CQuillonDlg::OnCbnSelchangeMultiMode);
    connect(m_editAddrDec, &QLineEdit::textChanged, this, &CQuillonDlg::OnEnChangeAddrDec);
    // A link control reports a click on its link.
    const std::pair<int, void (CQuillonDlg::*)()> links[] = {
        {IDC_LINK_RESET_SEND, &CQuillonDlg::OnNMClickResetSendCount},
        {IDC_LINK_RESET_RECV, &CQuillonDlg::OnNMClickResetRecvCount},
        {IDC_LINK_RESET_ALL, &CQuillonDlg::OnNMClickResetAllCounts},
        {IDC_LINK_CLEAR_RECV, &CQuillonDlg::OnNMClickClearRecv},
        {IDC_LINK_CLEAR_SEND, &CQuillonDlg::OnNMClickClearSend},
        {IDC_LINK_OPEN_SEND_FILE, &CQuillonDlg::OnNMClickOpenSendFile},
        {IDC_LINK_OPEN_SEND_FOLDER, &CQuillonDlg::OnNMClickOpenSendFolder},
        {IDC_LINK_OPEN_RECV_FILE, &CQuillonDlg::OnNMClickOpenRecvFile},
        {IDC_LINK_OPEN_RECV_FOLDER, &CQuillonDlg::OnNMClickOpenRecvFolder},
        {IDC_LINK_QUICK_SEND, &CQuillonDlg::OnNMClickQuickSend},
    };
    for (const auto& [id, handler] : links)
        connect(qobject_cast<QLabel*>(GetDlgItem(id)), &QLabel::linkActivated, this, handler);
    connect(m_btnSend, &QPushButton::clicked, this, &CQuillonDlg::OnBnClickedSend);
    // Every change of the send area's text, however made (typing, pasting,
    // loading, converting, clearing), for the send worker. Taken from the
    // document, which reports also the changes for which the edit's own
    // change notification is held back (loading, converting).
    connect(m_editSend->document(), &QTextDocument::contentsChanged, this, [this] { ++m_nSendAreaVersion; });
    connect(m_editLoopTime, &QLineEdit::textChanged, this, &CQuillonDlg::OnEnChangeLoopTime);
    connect(m_chkSendFile, &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedSendFile);
    connect(m_chkRecvFile, &QCheckBox::clicked, this, &CQuillonDlg::OnBnClickedRecvFile);
    // The send area's own change notification: not raised when a file is
    // loaded or the text is converted between text and hex input.
    connect(m_editSend, &CHexEdit::changed, this, &CQuillonDlg::OnEnChangeSend);
    // The receive area's own choices, and what the send area refuses of them.
    connect(m_editRecv, &CRecvView::stampsToggled, this, &CQuillonDlg::OnRecvStampsToggled);
    connect(m_editRecv, &CRecvView::conversationCommand, this, &CQuillonDlg::OnConversationCommand);
    connect(m_editRecv, &CRecvView::pauseToggled, this, &CQuillonDlg::OnRecvPauseToggled);
    connect(m_editRecv, &CRecvView::encodingChosen, this, &CQuillonDlg::OnEncodingChosen);
    connect(m_editSend, &CHexEdit::refusedCharacter, this, &CQuillonDlg::OnSendCharacterRefused);
}

}  // namespace quillon
