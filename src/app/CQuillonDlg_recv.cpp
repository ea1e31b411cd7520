// The receive area's own choices, from its context menu: time stamps, pause
// and the text encoding of both areas. They hold for the session; a new
// start begins without stamps, unpaused, in GBK.
#include "CQuillonDlg.h"

#include "CHexEdit.h"
#include "CQuickSendDlg.h"
#include "CRecvView.h"
#include "StatusTexts.h"

namespace quillon {
namespace {

// The line in the receive area where text that waited during a pause was
// dropped from the view (the receive file keeps it).
QString skippedNote(std::size_t bytes) {
    return QStringLiteral("[暂停显示期间略去了最早收到的 %1 字节]\r\n").arg(bytes);
}

}  // namespace

void CQuillonDlg::OnRecvStampsToggled(bool on) {
    // The workers stamp what they append from their next append on.
    m_bRecvStamps = on;
}

void CQuillonDlg::OnRecvPauseToggled(bool paused) {
    // Pausing only stops ShowReceived from appending. Unpausing shows what
    // came meanwhile, in order, in one show, as it would have been shown.
    if (paused || m_recvHold.isEmpty()) return;
    const RecvHold::Shown shown = m_recvHold.shown();
    if (shown.emptyFirst) m_editRecv->clearText();
    if (shown.skipped > 0)
        m_editRecv->appendText((m_editRecv->atLineStart() ? QString() : QStringLiteral("\r\n")) +
                               skippedNote(shown.skipped));
    m_recvHold.take([this](const QString& text) { m_editRecv->appendText(text); });
}

void CQuillonDlg::OnEncodingChosen(TextEncoding encoding) {
    // Received bytes are decoded anew from the next read on; what is shown
    // stays as it was decoded. The send area shows its bytes anew.
    m_nTextEncoding = encoding;
    m_editSend->SetEncoding(encoding);
    if (m_dlgQuickSend) m_dlgQuickSend->SetEncoding(encoding);
}

void CQuillonDlg::OnSendCharacterRefused(const QString& character) {
    ShowStatus(statusNotEncodable(character, m_editSend->encoding()));
}

}  // namespace quillon
