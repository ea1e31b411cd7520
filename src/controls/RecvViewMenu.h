// The receive area's own items of its context menu, below the items it
// shares with the send area (EditContextMenu.h), after a separator: time
// stamps and pause (checkable), find, the submenu of the text encoding
// that both areas use (radio items), and the plot window. Their texts, order and command numbers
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
inline constexpr int Plot = 29725;
} // namespace RecvCommand

// What the items show ticked.
struct RecvViewChoices {
    bool stamps = false;
    bool paused = false;
    TextEncoding encoding = TextEncoding::Gbk;
};

// Adds the items to the end of `menu`; each carries its command number as
// its data.
void addRecvViewItems(QMenu* menu, const RecvViewChoices& choices);

} // namespace quillon
