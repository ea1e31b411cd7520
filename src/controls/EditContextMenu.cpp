#include "EditContextMenu.h"

#include "EditCommands.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <QPointer>

namespace quillon {
namespace {

void addItem(QMenu* menu, const QString& text, int command, bool enabled)
{
    QAction* action = menu->addAction(text);
    action->setData(command);
    action->setEnabled(enabled);
}

} // namespace

bool clipboardHasText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

QMenu* createEditContextMenu(const EditMenuState& st, QWidget* parent, const EditMenuExtension& extend)
{
    auto* menu = new QMenu(parent);
    const bool writable = !st.readOnly;
    const bool canPaste = st.clipboardHasText && writable;
    addItem(menu, QStringLiteral("取消(&U)"), EditCommand::Undo, st.canUndo && writable);
    menu->addSeparator();
    addItem(menu, QStringLiteral("剪切(&T)"), EditCommand::Cut, st.hasSelection && writable);
    addItem(menu, QStringLiteral("复制(&C)"), EditCommand::Copy, st.hasSelection);
    addItem(menu, QStringLiteral("粘贴HEX(CTRL+H)"), EditCommand::PasteHex, canPaste);
    addItem(menu, QStringLiteral("粘贴DEC(CTRL+D)"), EditCommand::PasteDec, canPaste);
    menu->addSeparator();
    addItem(menu, QStringLiteral("全选(&A)"), EditCommand::SelectAll, !st.textEmpty && !st.wholeTextSelected);
    addItem(menu, QStringLiteral("粘贴(&P)"), EditCommand::Paste, canPaste);
    addItem(menu, QStringLiteral("删除(&D)"), EditCommand::Clear, st.hasSelection && writable);
    if (extend) {
        menu->addSeparator();
        extend(*menu);
    }
    return menu;
}

int execEditContextMenu(const EditMenuState& state, QWidget* parent, const QPoint& globalPos,
                        const EditMenuExtension& extend)
{
    return execContextMenu(createEditContextMenu(state, parent, extend), globalPos);
}

int execContextMenu(QMenu* built, const QPoint& globalPos)
{
    // The parent may be destroyed while the menu runs, and the menu with it.
    const QPointer<QMenu> menu = built;
    const QAction* chosen = menu->exec(globalPos);
    if (!menu)
        return 0;
    const int command = chosen ? chosen->data().toInt() : 0;
    delete menu;
    return command;
}

} // namespace quillon
