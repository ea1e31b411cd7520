// Send commands and automatic resend: the send button (and Ctrl+Enter), the
// period field and timer 1. None of them sends anything: they set the
// request that the send worker takes, and wake it.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "FieldRules.h"
#include "Prompter.h"
#include "NetworkTexts.h"
#include "Resource.h"
#include "TemplateComboBox.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

void CQuillonDlg::OnBnClickedSend() {
    // Disabled while the port is closed and while a one-shot send is being
    // written: Ctrl+Enter and Enter then do nothing either.
    if (!m_btnSend->isEnabled()) return;

    // While automatic resend runs, the button (captioned "停止发送") stops it.
    if (m_bLoopSending) {
        StopLoopSending();
        return;
    }

    if (m_editSend->document()->isEmpty()) {
        Prompter::instance().message(this, QStringLiteral("请输入数据再发送"), kTitleError, Prompter::Ok);
        m_editSend->setFocus();
        return;
    }

    // The device went away and is awaited: a message sent now would have to
    // wait for its return, and might then reach a device that has started
    // anew. Refused at once, nothing kept. Automatic resend may still be
    // started: it skips its ticks until the device is back.
    if (!m_chkLoopSend->isChecked() && deviceAwaited()) {
        ShowNotSent();
        return;
    }

    // Over raw TCP the parity cannot change: said once an opening, at the
    // first send in multi-machine mode. The bytes still go.
    if (m_rawNetwork && !m_saidNoParity && comboBox(IDC_CB_MULTI)->currentIndex() == 1) {
        m_saidNoParity = true;
        ShowStatus(statusNoParityOverRaw(QString::fromStdString(m_strPortPath)));
    }

    // Data source (check box 1058): before anything is requested, the file
    // is opened and, when it changed on disk since it was loaded, offered
    // for reloading into the send area.
    if (m_chkSendFile->isChecked() && !RefreshSendFile()) return;

    // Into the history as the send worker will take it: the same conversion
    // of the same text, read now that the data source may have reloaded it.
    // Automatic resend is kept once, as the area stands when it starts.
    RecordSent(AreaPayload());

    if (m_chkLoopSend->isChecked()) {
        // The first send comes with the first tick, one period from now.
        m_btnSend->setText(kCaptionStopSend);
        m_bLoopSending = true;
        m_timerResend.start(m_nLoopInterval);
        return;
    }

    m_bSendRequest = true;
    m_wake.notify();
}

void CQuillonDlg::StopLoopSending() {
    // A request still pending is dropped with the timer.
    m_bSendRequest = false;
    m_wake.notify();
    m_btnSend->setText(kCaptionSend);
    m_timerResend.stop();
    m_bLoopSending = false;
}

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
    // While the device is gone the tick is skipped: nothing is sent or
    // counted, and nothing waits for its return.
    if (deviceAwaited()) return;
    // A flag, not a count: ticks that come while a message is being written
    // merge into one request, so a slow line builds no backlog.
    m_bSendRequest = true;
    m_wake.notify();
}

}  // namespace quillon
