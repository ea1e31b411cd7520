#include "CQuillonApp.h"

#include "CQuillonDlg.h"

namespace quillon {

CQuillonApp::CQuillonApp(int& argc, char** argv) : QApplication(argc, argv) {}

CQuillonApp::~CQuillonApp() = default;

bool CQuillonApp::InitInstance() {
    // The settings root the toolkit would use; the program itself stores
    // nothing between runs.
    setOrganizationName(QStringLiteral("Tarnwick_Quillon"));

    CQuillonDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    return false;
}

}  // namespace quillon
