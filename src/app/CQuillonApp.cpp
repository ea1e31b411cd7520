#include "CQuillonApp.h"

#include "CQuillonDlg.h"
#include "QtTranslations.h"
#include "SignalCloser.h"

namespace quillon {

CQuillonApp::CQuillonApp(int& argc, char** argv) : QApplication(argc, argv) {
    installQtTranslations(*this);
}

CQuillonApp::~CQuillonApp() = default;

bool CQuillonApp::InitInstance() {
    // The settings root the toolkit would use; the program itself stores
    // nothing between runs.
    setOrganizationName(QStringLiteral("Tarnwick_Quillon"));
    // The installed desktop entry's name: a Wayland compositor takes the
    // window's icon and name from that entry.
    setDesktopFileName(QStringLiteral("org.example.quillon"));

    CQuillonDlg dlg;
    m_pMainWnd = &dlg;
    const SignalCloser closeOnSignal(dlg);
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace quillon
