// Option handlers of the left-hand column, and the counter resets.
#include "CQuillonDlg.h"

#include "CMaskedEdit.h"
#include "FieldRules.h"
#include "Resource.h"

#include <QCheckBox>
#include <QLineEdit>

namespace quillon {

void CQuillonDlg::OnBnClickedHexDisplay() {
    // What is shown stays; the receive worker renders its next read the new way.
    m_bHexDisplay = checkBox(IDC_CHK_HEX_DISPLAY)->isChecked();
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
