#include "SystemMenu.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace quillon {

QMenu* createSystemMenu(QWidget* window) {
    auto* menu = new QMenu(window);
    appendSystemMenuItem(menu, SC_RESTORE, QStringLiteral("还原(&R)"));
    appendSystemMenuItem(menu, SC_MINIMIZE, QStringLiteral("最小化(&N)"));
    appendSystemMenuItem(menu, SC_MAXIMIZE, QStringLiteral("最大化(&X)"));
    menu->addSeparator();
    appendSystemMenuItem(menu, SC_CLOSE, QStringLiteral("关闭(&C)\tAlt+F4"));
    return menu;
}

void appendSystemMenuItem(QMenu* menu, unsigned nID, const QString& text) {
    menu->addAction(text)->setData(nID);
}

void updateSystemMenu(QMenu* menu, const QWidget& window) {
    const bool maximised = window.isMaximized();
    const bool restorable = maximised || window.isMinimized();
    for (QAction* action : menu->actions()) {
        const unsigned nID = action->data().toUInt();
        if (nID == SC_RESTORE) action->setEnabled(restorable);
        if (nID == SC_MAXIMIZE) action->setEnabled(!maximised);
    }
}

unsigned trackSystemMenu(QMenu* menu, const QPoint& globalPos) {
    const QAction* chosen = menu->exec(globalPos);
    return chosen ? chosen->data().toUInt() : 0;
}

void defaultSysCommand(QWidget& window, unsigned nID) {
    switch (nID & 0xFFF0) {
    case SC_RESTORE:
        window.showNormal();
        break;
    case SC_MINIMIZE:
        window.showMinimized();
        break;
    case SC_MAXIMIZE:
        window.showMaximized();
        break;
    case SC_CLOSE:
        window.close();
        break;
    default:
        break;
    }
}

}  // namespace quillon
