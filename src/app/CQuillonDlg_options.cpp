// Option handlers of the left-hand column, and the counter resets.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "CMaskedEdit.h"
#include "CRecvView.h"
#include "FieldRules.h"
#include "Resource.h"
#include "TemplateComboBox.h"

#include <QCheckBox>
#include <QLineEdit>

namespace quillon {

void CQuillonDlg::OnBnClickedHexDisplay() {
    // What is shown stays; the receive worker renders its next read the new
    // way, with time stamps on a line of its own (RecvStamps.h).
    m_bHexDisplay = checkBox(IDC_CHK_HEX_DISPLAY)->isChecked();
    m_editRecv->setHexDisplay(m_bHexDisplay);
}

void CQuillonDlg::OnNMClickClearRecv() {
    // The counters keep counting what was received. What waits while the
    // area is paused was read before and goes too; the next text starts a
    // line (its time stamp).
    m_editRecv->clearText();
    m_recvHold.clear();
    m_bRecvAreaEmptied = true;
}

void CQuillonDlg::OnNMClickClearSend() {
    // The same clearing as after a send: an edit of the send area like any
    // typed one, so its change notification follows (the window title
    // watches it while a data source is loaded). Hex input stays as it is.
    ClearSendArea();
}

void CQuillonDlg::OnBnClickedHexSend() {
    // Text first, flag last, in one handler: the send worker takes the send
    // area's text and m_bHexSend in one request on this thread (TakePayload),
    // so it finds both switched or neither.
    if (checkBox(IDC_CHK_HEX_SEND)->isChecked()) {
        m_editSend->ConvertToHex();
        m_bHexSend = true;
    } else {
        m_editSend->ConvertToText();
        m_bHexSend = false;
    }
}

void CQuillonDlg::OnCbnSelchangeMultiMode() {
    // In multi-machine mode the send worker sets mark and space parity
    // itself; the parity box keeps its selection and m_byParity for when the
    // mode is switched off.
    comboBox(IDC_CB_PARITY)->setEnabled(comboBox(IDC_CB_MULTI)->currentIndex() == 0);
}

void CQuillonDlg::OnBnClickedAppendBytes() {
    // However the dialog is closed, what was chosen in it stays and the box
    // stays ticked; clearing the box stops the appended bytes.
    if (checkBox(IDC_CHK_APPEND)->isChecked()) m_dlgAddBytes.DoModal();
}

void CQuillonDlg::OnEnChangeAddrDec() {
    m_byAddress = applyByteField(*m_editAddrDec, *m_editAddrHex);
}

// The workers add to the counters and show whatever total stands when the
// window thread runs their request; exchanging 0 here means that an addition
// made before the reset is never shown after it.
void CQuillonDlg::OnNMClickResetSendCount() {
    m_nSendCount.exchange(0);
    m_editSendCount->setText(QStringLiteral("发送：0"));
}

void CQuillonDlg::OnNMClickResetRecvCount() {
    m_nRecvCount.exchange(0);
    m_editRecvCount->setText(QStringLiteral("接收：0"));
}

void CQuillonDlg::OnNMClickResetAllCounts() {
    OnNMClickResetSendCount();
    OnNMClickResetRecvCount();
}

}  // namespace quillon
