// Automatic resend: the period field and timer 1.
#include "CQuillonDlg.h"

#include "FieldRules.h"

#include <QLineEdit>

namespace quillon {

void CQuillonDlg::OnEnChangeLoopTime() {
    const LoopTime normal = normaliseLoopTime(m_editLoopTime->text());
    // Writing only a text that differs ends the recursion: the nested change
    // finds the text already normalised.
    if (m_editLoopTime->text() != normal.text) m_editLoopTime->setText(normal.text);
    m_editLoopTime->setCursorPosition(static_cast<int>(m_editLoopTime->text().size()));
    m_nLoopInterval = normal.periodMs;
    // Restarting replaces the running timer: the next tick comes one full
    // new period after the change.
    if (m_bLoopSending) m_timerResend.start(m_nLoopInterval);
}

void CQuillonDlg::OnTimer() {
    m_bSendRequest = true;
    m_wake.notify();
}

}  // namespace quillon
