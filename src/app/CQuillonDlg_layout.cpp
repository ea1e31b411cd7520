// The main window's window menu and its About box. The resizing and the
// splitter bar are MainLayout's.
#include "CQuillonDlg.h"

#include "CAboutDlg.h"
#include "Resource.h"
#include "Strings.h"
#include "SystemMenu.h"

#include <QContextMenuEvent>
#include <QMenu>

namespace quillon {

void CQuillonDlg::InitSystemMenu() {
    m_menuSystem = createSystemMenu(this);
    // Without its text the entry is left out, and the About box with it.
    const QString about = loadString(IDS_ABOUTBOX);
    if (about.isEmpty()) return;
    m_menuSystem->addSeparator();
    appendSystemMenuItem(m_menuSystem, ID_SYSMENU_ABOUT, about);
}

void CQuillonDlg::contextMenuEvent(QContextMenuEvent* event) {
    // The window's free area only: a right click on a control that has no
    // menu of its own opens nothing. The menu key opens it from anywhere.
    if (event->reason() == QContextMenuEvent::Mouse && childAt(event->pos())) {
        event->ignore();
        return;
    }
    event->accept();
    updateSystemMenu(m_menuSystem, *this);
    if (const unsigned nID = trackSystemMenu(m_menuSystem, event->globalPos())) OnSysCommand(nID);
}

void CQuillonDlg::OnSysCommand(unsigned nID) {
    if ((nID & 0xFFF0) == ID_SYSMENU_ABOUT) {
        CAboutDlg dlgAbout(this);
        dlgAbout.exec();
        return;
    }
    defaultSysCommand(*this, nID);
}

}  // namespace quillon
