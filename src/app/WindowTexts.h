#pragma once
// Texts of the main window that more than one handler file writes.
#include <QString>

namespace quillon {

// Send button 1018: its caption tells whether automatic resend is running.
inline const QString kCaptionSend = QStringLiteral("发送CTRL+ENTER");
inline const QString kCaptionStopSend = QStringLiteral("停止发送");

inline const QString kTitleError = QStringLiteral("错误");

}  // namespace quillon
