#include "WindowPlacement.h"

#include <QScreen>
#include <QWidget>

namespace quillon {

void placeBeside(QWidget& window, const QWidget& main) {
    // Frames are the window manager's: the frame's width is known only
    // once shown, so the client size stands for it before.
    const QRect owner = main.frameGeometry();
    const QScreen* screen = main.screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    QPoint at(owner.right() + 1, owner.top());
    if (!room.isNull() && at.x() + window.width() > room.right() && owner.left() - window.width() >= room.left())
        at.setX(owner.left() - window.width() - (window.frameGeometry().width() - window.width()));
    window.move(at);
}

}  // namespace quillon
