// The About box: template 100, the program's name and version, the project's
// contact lines and two links to its web pages. Modal; each showing is a new
// object, so nothing carries over from one to the next.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

namespace quillon {

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    // Opens an address with the desktop's browser. Whether a browser starts
    // is not reported, and the box stays as it is either way.
    using UrlOpener = std::function<void(const QUrl&)>;
    static void openInBrowser(const QUrl& url);

    static const QUrl kWebSite;
    static const QUrl kNewsPage;

    explicit CAboutDlg(QWidget* pParent = nullptr, UrlOpener openUrl = openInBrowser);

    QWidget* GetDlgItem(int id) const;

protected:
    void OnClickWebLink();
    void OnClickNewsLink();

private:
    UrlOpener m_openUrl;
};

}  // namespace quillon
