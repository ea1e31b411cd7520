#pragma once
// The application object: starts the toolkit with Qt's own texts in Chinese
// (QtTranslations.h), runs the main window as a modal dialog and lets the
// process end when it closes.
#include <QApplication>

namespace quillon {

class CQuillonDlg;

class CQuillonApp : public QApplication {
    Q_OBJECT

public:
    CQuillonApp(int& argc, char** argv);
    ~CQuillonApp() override;

    // Runs the main window; false, so the caller ends the process instead
    // of running an event loop of its own.
    virtual bool InitInstance();

    // The main window while it runs: owner of the file dialogs.
    CQuillonDlg* m_pMainWnd = nullptr;
};

}  // namespace quillon
