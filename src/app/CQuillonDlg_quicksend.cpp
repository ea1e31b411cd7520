// The quick-send window: opened by the link 1090 and F9, and its rows sent
// through the send worker's one path. A row goes out as the next message in
// place of the send area's content (QueueSend), so multi-machine mode, the
// appended bytes and the checksum, the counter and the line break before a
// send all hold for it, and the send area's text is left alone.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "CQuickSendDlg.h"
#include "Prompter.h"
#include "Resource.h"
#include "StatusTexts.h"
#include "WindowTexts.h"

#include <QLineEdit>
#include <QShortcut>

namespace quillon {
namespace {

// What a row that cannot be sent says, in the words of the send area's own
// messages.
QString refusalText(RowPayload::Refusal refusal, int row) {
    switch (refusal) {
    case RowPayload::Refusal::Empty: return QStringLiteral("请输入数据再发送");
    case RowPayload::Refusal::InvalidHex:
        return QStringLiteral("第%1行的16进制数据中包含非16进制字符或不成对的数字，数据未发送").arg(row + 1);
    case RowPayload::Refusal::TooLong:
        return QStringLiteral("第%1行的数据量较大,发送区最多发送4K字节,数据未发送").arg(row + 1);
    case RowPayload::Refusal::Uncarried:  // said on the status line
    case RowPayload::Refusal::None: break;
    }
    return {};
}

}  // namespace

void CQuillonDlg::installQuickSendKey() {
    auto* f9 = new QShortcut(QKeySequence(Qt::Key_F9), this);
    f9->setContext(Qt::WindowShortcut);
    connect(f9, &QShortcut::activated, this, &CQuillonDlg::OnNMClickQuickSend);
}

void CQuillonDlg::OnNMClickQuickSend() {
    if (!m_dlgQuickSend) {
        m_dlgQuickSend = new CQuickSendDlg(this);
        m_dlgQuickSend->SetEncoding(m_editSend->encoding());
        m_dlgQuickSend->SetRows(m_lists.quickSend());
        connect(m_dlgQuickSend, &CQuickSendDlg::sendRow, this, &CQuillonDlg::OnQuickSendRow);
        connect(m_dlgQuickSend, &CQuickSendDlg::edited, this, &CQuillonDlg::OnQuickSendEdited);
        // Said as the send area says it.
        connect(m_dlgQuickSend, &CQuickSendDlg::refusedCharacter, this, &CQuillonDlg::OnSendCharacterRefused);
    }
    m_dlgQuickSend->ShowBeside(*this);
}

void CQuillonDlg::OnQuickSendEdited() {
    if (m_dlgQuickSend) ShowListStatus(m_lists.setQuickSend(m_dlgQuickSend->Rows()));
}

void CQuillonDlg::OnQuickSendRow(int row) {
    // What is sent is what the row shows, and that is kept first.
    OnQuickSendEdited();
    if (row < 0 || row >= kQuickSendRows) return;

    // The send button is disabled and silent while the port is closed; the
    // row's button is in another window and says why nothing went.
    if (!m_bPortOpen) {
        ShowStatus(statusRowPortClosed());
        return;
    }
    const RowPayload payload = rowPayload(m_lists.quickSend()[static_cast<std::size_t>(row)], m_editSend->encoding());
    if (payload.refusal == RowPayload::Refusal::Uncarried) {
        // No box of the send area's says this: there it is refused as typed.
        ShowStatus(statusRowNotEncodable(row, payload.uncarried, m_editSend->encoding()));
    } else if (payload.refusal != RowPayload::Refusal::None) {
        QWidget* owner = m_dlgQuickSend ? static_cast<QWidget*>(m_dlgQuickSend) : this;
        Prompter::instance().message(owner, refusalText(payload.refusal, row), kTitleError, Prompter::Ok);
    }
    if (payload.refusal != RowPayload::Refusal::None) {
        if (m_dlgQuickSend) m_dlgQuickSend->GetDlgItem(IDC_QS_CONTENT + row)->setFocus();
        return;
    }
    // As the send command: nothing kept for a device that is gone.
    if (deviceAwaited()) {
        ShowNotSent();
        return;
    }
    // One row waits at a time; a second is refused rather than lost or
    // sent in the first one's place.
    if (m_queuedPayload) {
        ShowStatus(statusRowWaiting());
        return;
    }
    // The row's bytes are final (a hex row's are read already): they go out
    // as they are.
    QueueSend(SendPayload{payload.bytes, false, false, m_editSend->encoding()});
}

}  // namespace quillon
