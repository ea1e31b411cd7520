// The main window's own window menu. Linux window managers keep the menu
// behind a window's title-bar icon to themselves and let no program add to
// it, so the window offers the same commands in a context menu on its free
// area, and the program appends its own entries at the end.
#pragma once

#include <QPoint>

class QMenu;
class QString;
class QWidget;

namespace quillon {

// The window's own commands, numbered as window menus number them. A
// program's own commands keep their low four bits clear, as those do.
constexpr unsigned SC_MINIMIZE = 0xF020;
constexpr unsigned SC_MAXIMIZE = 0xF030;
constexpr unsigned SC_CLOSE = 0xF060;
constexpr unsigned SC_RESTORE = 0xF120;

// A menu owned by `window` with restore, minimise, maximise and close. Every
// item carries its command as its data.
QMenu* createSystemMenu(QWidget* window);

// Appends a text item with its command at the end.
void appendSystemMenuItem(QMenu* menu, unsigned nID, const QString& text);

// Greys the commands the window's state rules out: restore while the window
// is neither maximised nor minimised, maximise while it is maximised.
void updateSystemMenu(QMenu* menu, const QWidget& window);

// Shows the menu at `globalPos` until the user chooses or leaves it; the
// chosen command, 0 for none.
unsigned trackSystemMenu(QMenu* menu, const QPoint& globalPos);

// The window's own commands; a command it does not know does nothing.
void defaultSysCommand(QWidget& window, unsigned nID);

}  // namespace quillon
