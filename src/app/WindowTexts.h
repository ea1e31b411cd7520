#pragma once
// Texts of the main window that more than one handler file writes.
#include <QString>
#include <cstdint>

namespace quillon {

// Send button 1018: its caption tells whether automatic resend is running.
inline const QString kCaptionSend = QStringLiteral("发送CTRL+ENTER");
inline const QString kCaptionStopSend = QStringLiteral("停止发送");

// Button 1000: its caption tells whether the port is open (or being
// connected to, when it gives up the connection).
inline const QString kCaptionOpen = QStringLiteral("打开串口");
inline const QString kCaptionClose = QStringLiteral("关闭串口");

inline const QString kTitleError = QStringLiteral("错误");

// "串口打开错误:N", the box of a port that could not be opened.
inline QString openErrorText(std::uint32_t error) {
    return QStringLiteral("串口打开错误:") + QString::number(error);
}

}  // namespace quillon
