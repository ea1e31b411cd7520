// The context menu shared by the send area (CHexEdit) and the receive view
// (CRecvView): one place for its items, their order, texts, command numbers and
// greying rules, so the two areas cannot drift apart.
#pragma once

#include <QMenu>
#include <QWidget>

#include <functional>

namespace quillon {

struct EditMenuState {
    bool canUndo = false;
    bool readOnly = false;
    bool hasSelection = false;
    bool clipboardHasText = false;
    bool textEmpty = true;
    bool wholeTextSelected = false;
};

// Whether the clipboard holds text, as the paste items see it.
bool clipboardHasText();

// Items a window adds to an area's menu, after the menu's own and a
// separator (the send area's history). They act through their own
// triggered() and carry no command number.
using EditMenuExtension = std::function<void(QMenu& menu)>;

// Builds the menu, from the top: undo, separator, cut, copy, paste hex, paste
// decimal, separator, select all, paste, delete; then, with an extension, a
// separator and its items. Every action of the menu's own carries its
// command number (EditCommand) as its data; the caller runs the chosen one.
// The caller owns the menu.
QMenu* createEditContextMenu(const EditMenuState& state, QWidget* parent, const EditMenuExtension& extend = {});

// Shows the menu at `globalPos` and returns the chosen command, 0 for none
// (also for an extension's item, which has acted by then).
int execEditContextMenu(const EditMenuState& state, QWidget* parent, const QPoint& globalPos,
                        const EditMenuExtension& extend = {});
// The same for a menu built here and added to (the caller's items carry
// their command numbers as data too); the menu is deleted.
int execContextMenu(QMenu* menu, const QPoint& globalPos);

} // namespace quillon
