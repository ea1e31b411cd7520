#pragma once
// Where a window of the main window's (quick send, plot) first appears:
// right of the main window's frame, or left of it where the screen has no
// room on the right, so that it covers none of the main window's areas
// when the screen allows.
class QWidget;

namespace quillon {

void placeBeside(QWidget& window, const QWidget& main);

}  // namespace quillon
