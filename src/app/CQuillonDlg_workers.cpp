// What the receive and send workers ask of the main window (WorkerWindow.h).
// WindowRequests runs each of these on the window thread, in the order the
// workers ask for them (WindowRequests.h says which ones a worker waits for),
// so they may touch the controls like any handler.
#include "CQuillonDlg.h"

#include "AreaText.h"
#include "CHexEdit.h"
#include "CRecvView.h"
#include "Prompter.h"
#include "RecvBatch.h"
#include "Resource.h"
#include "TemplateComboBox.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {
namespace {

// In text display the receive area is emptied before an append once it holds
// more than this many characters.
constexpr qsizetype kRecvTextLimit = 20000;

}  // namespace

namespace {

// Read here rather than passed by the worker: a reset that came between the
// worker's addition and this show is never undone on screen. A field whose
// text stays is not set again, which would lay it out and repaint it anew.
void showCount(QLineEdit& field, const QString& prefix, std::int32_t count) {
    const QString text = prefix + QString::number(count);
    if (field.text() != text) field.setText(text);
}

}  // namespace

void CQuillonDlg::ShowReceived(const RecvBatch& batch) {
    showCount(*m_editRecvCount, QStringLiteral("接收："), m_nRecvCount.load());
    showCount(*m_editSendCount, QStringLiteral("发送："), m_nSendCount.load());
    ShowRepliesDropped();
    // The plot reads every byte as text lines, whatever the area shows
    // and whether it is paused.
    FeedPlot(batch);
    if (batch.isEmpty()) return;
    // Paused, the view stands still and what came waits (RecvHold.h).
    if (m_editRecv->choices().paused) {
        m_recvHold.add(batch, m_editRecv->textLength(), kRecvTextLimit);
        return;
    }
    // One append for all the reads behind the batch, leaving the area as
    // appending them one by one would have.
    const RecvBatch::Shown shown = batch.shownAfter(m_editRecv->textLength(), kRecvTextLimit);
    if (shown.emptyFirst) m_editRecv->clearText();
    // The view appends at the end, leaves the user's selection alone and
    // follows the end; nothing of it can be undone. Being on the window
    // thread, the append needs no disabling of the area against the user.
    m_editRecv->appendText(shown.text);
}

SendChecks CQuillonDlg::ReadSendChecks() {
    SendChecks checks;
    checks.lineBreakDisplay = checkBox(IDC_CHK_LINE_BREAK)->isChecked();
    checks.stopReceiving = checkBox(IDC_CHK_STOP_RECV)->isChecked();
    checks.hexDisplay = checkBox(IDC_CHK_HEX_DISPLAY)->isChecked();
    checks.recvAreaHasText = m_editRecv->textLength() > 0;
    checks.addressMode = comboBox(IDC_CB_MULTI)->currentIndex() == 1;
    checks.autoResend = m_chkLoopSend->isChecked();
    checks.appendBytes = checkBox(IDC_CHK_APPEND)->isChecked();
    // A queued payload is not the send area's: the area stays as it is.
    checks.clearAfterSend = checkBox(IDC_CHK_CLEAR_AFTER_SEND)->isChecked() && !m_queuedPayload;
    checks.appendType = m_dlgAddBytes.m_nAppendType.load();
    checks.appendByte = m_dlgAddBytes.m_byAppendByte.load();
    checks.checksumKind = m_dlgAddBytes.m_nChecksumKind.load();
    return checks;
}

SendPayload CQuillonDlg::TakePayload() {
    if (m_queuedPayload) {
        SendPayload payload = std::move(*m_queuedPayload);
        m_queuedPayload.reset();
        payload.queued = true;
        m_bPayloadQueued = false;
        return payload;
    }
    return AreaPayload();
}

SendPayload CQuillonDlg::AreaPayload() const {
    // The bytes the area's text stands for (AreaText.h): a line break is CR
    // LF, a raw byte itself, typed text in the encoding chosen. The text and
    // the hex input flag are taken in one go, so a switch of hex input falls
    // wholly before or after; so does a switch of the encoding.
    const TextEncoding encoding = m_editSend->encoding();
    return {areaTextToSendBytes(m_editSend->toPlainText(), encoding), m_bHexSend.load(), false, encoding};
}

void CQuillonDlg::QueueSend(SendPayload payload) {
    m_queuedPayload = std::move(payload);
    m_bPayloadQueued = true;
    m_wake.notify();
}

void CQuillonDlg::DropQueuedSend() {
    m_queuedPayload.reset();
    m_bPayloadQueued = false;
}

void CQuillonDlg::SetSendButtonEnabled(bool enabled) {
    // A send that ends after the port was closed must not bring back a send
    // button that the close disabled.
    m_btnSend->setEnabled(enabled && m_bPortOpen);
}

void CQuillonDlg::ClearSendArea() {
    // Select all and replace by nothing, without undo; the change
    // notification follows also when the area was empty already.
    m_editSend->ClearAll();
}

void CQuillonDlg::ReportRecvFileError(int error) {
    Prompter::instance().message(this, QStringLiteral("接收文件写入错误:") + QString::number(error), kTitleError,
                                 Prompter::Ok);
}

}  // namespace quillon
