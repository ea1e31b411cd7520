// The conversation's items of the receive area's menu: sent data shown,
// frames shown, the frame settings and the automatic replies. The choices
// hold for the session, the reply rows also across starts
// ("auto-reply.json"); the workers follow them through LinkState's
// conversation state.
#include "CQuillonDlg.h"

#include "CAutoReplyDlg.h"
#include "CFrameSettingsDlg.h"
#include "CRecvView.h"
#include "RecvViewMenu.h"

#include <cstring>

namespace quillon {
namespace {

const QString kReplyList = QStringLiteral("auto-reply");

}  // namespace

void CQuillonDlg::OnConversationCommand(int command) {
    switch (command) {
    case RecvCommand::ShowSent:
        m_bShowSent = m_editRecv->choices().showSent;
        break;
    case RecvCommand::Frames:
        PushConversationRules();
        m_bFrameDisplay = m_editRecv->choices().frames;
        break;
    case RecvCommand::FrameSettings: {
        CFrameSettingsDlg dialog(this);
        if (dialog.DoModal(m_frameChoices)) PushConversationRules();
        break;
    }
    case RecvCommand::AutoReply: {
        LoadReplyRows();
        const auto rowsBefore = m_replyChoices.rows;
        CAutoReplyDlg dialog(this);
        if (!dialog.DoModal(m_replyChoices)) break;
        PushConversationRules();
        if (m_replyChoices.rows != rowsBefore) SaveReplyRows();
        break;
    }
    default: break;
    }
    m_wake.notify();
}

void CQuillonDlg::PushConversationRules() {
    m_rules.set(conversationRules(m_frameChoices, m_replyChoices, lineSettings()));
    m_nFrameCheck = m_frameChoices.check;
    m_bModbusDecode = m_frameChoices.modbus;
    // Replies waiting under rules that were turned off go unsent.
    if (!m_replyChoices.enabled) m_replies.clear();
    m_bAutoReply = m_replyChoices.enabled;
    m_wake.notify();
}

void CQuillonDlg::LoadReplyRows() {
    if (m_bReplyRowsLoaded) return;
    m_bReplyRowsLoaded = true;
    const RememberedRead read = m_remembered.read(
        kReplyList, [](const QJsonArray& items) { return replyRowsFromJson(items, nullptr); });
    switch (read.outcome) {
    case RememberedRead::Outcome::Read: replyRowsFromJson(read.items, &m_replyChoices.rows); break;
    case RememberedRead::Outcome::SetAside:
        ShowStatus(QStringLiteral("自动应答规则文件无法读取，已另存为 %1").arg(read.setAsideAs));
        break;
    case RememberedRead::Outcome::Unreadable:
        ShowStatus(QStringLiteral("自动应答规则文件无法读取: %1").arg(QString::fromLocal8Bit(std::strerror(read.error))));
        break;
    case RememberedRead::Outcome::Missing: break;
    }
}

void CQuillonDlg::SaveReplyRows() {
    if (const int error = m_remembered.write(kReplyList, replyRowsToJson(m_replyChoices.rows)))
        ShowStatus(QStringLiteral("自动应答规则无法保存 (%1)，只在本次运行中有效")
                       .arg(QString::fromLocal8Bit(std::strerror(error))));
}

void CQuillonDlg::ShowRepliesDropped() {
    if (m_bRepliesDropped.exchange(false))
        ShowStatus(QStringLiteral("等待发送的自动应答已有 %1 条，新的应答被丢弃").arg(kMaxWaitingReplies));
}

}  // namespace quillon
