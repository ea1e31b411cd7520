// The receive area's own items of its context menu, below the items it
// shares with the send area (EditContextMenu.h), after a separator: time
// stamps and pause (checkable), find, and the submenu of the text encoding
// that both areas use (radio items); after another separator, the
// conversation's: sent data shown, frames shown (checkable), and the windows
// of the frame settings and the automatic replies; last, the plot window. Their texts, order and command numbers
// are here, in one place.
#pragma once

#include "text/TextEncoding.h"

#include <QMenu>

namespace quillon {

namespace RecvCommand {
inline constexpr int Stamps = 29720;
inline constexpr int Pause = 29721;
inline constexpr int Find = 29722;
inline constexpr int EncodingGbk = 29723;
inline constexpr int EncodingUtf8 = 29724;
// The conversation's items, after a separator below the area's own.
inline constexpr int ShowSent = 29725;
inline constexpr int Frames = 29726;
inline constexpr int FrameSettings = 29727;
inline constexpr int AutoReply = 29728;
inline constexpr int Plot = 29729;
} // namespace RecvCommand

// What the items show ticked.
struct RecvViewChoices {
    bool stamps = false;
    bool paused = false;
    TextEncoding encoding = TextEncoding::Gbk;
    bool showSent = false;  // "显示发送"
    bool frames = false;    // "按帧显示"
};

// Adds the items to the end of `menu`; each carries its command number as
// its data.
void addRecvViewItems(QMenu* menu, const RecvViewChoices& choices);

} // namespace quillon
