// Option handlers of the left-hand column.
#include "CQuillonDlg.h"

#include "CMaskedEdit.h"
#include "FieldRules.h"

namespace quillon {

void CQuillonDlg::OnEnChangeAddrDec() {
    int address = fieldValue(m_editAddrDec->text());
    if (address > kMaxAddress) {
        address = kMaxAddress;
        // Raises this handler once more; that run finds 255 and writes
        // nothing back, so there is no further recursion.
        m_editAddrDec->setText(QString::number(kMaxAddress));
    }
    // The hex field is disabled and display only; a disabled line edit
    // repaints its new text by itself.
    m_editAddrHex->setText(addressHexText(address));
    m_byAddress = static_cast<std::uint8_t>(address);
}

}  // namespace quillon
