#include "CQuillonDlg.h"

#include <QLineEdit>

namespace quillon {

void CQuillonDlg::ShowStatus(const QString& sentence)
{
    if (m_editStatus) {
        m_editStatus->setText(sentence);
        // A long sentence shows its start, not where the last one ended.
        m_editStatus->setCursorPosition(0);
    }
}

}  // namespace quillon
