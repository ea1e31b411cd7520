#include "CAboutDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "Resource.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>

namespace quillon {

const QUrl CAboutDlg::kWebSite(QStringLiteral("https://quillon.example.org"));
const QUrl CAboutDlg::kNewsPage(QStringLiteral("https://quillon.example.org/releases/1.1.4"));

void CAboutDlg::openInBrowser(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

CAboutDlg::CAboutDlg(QWidget* pParent, UrlOpener openUrl) : QDialog(pParent), m_openUrl(std::move(openUrl)) {
    // Caption, window menu and a close box; a fixed frame.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildDialog(*this, dialogTemplate100());
    setFixedSize(size());

    if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDC_ABOUT_OK)))
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* web = qobject_cast<QLabel*>(GetDlgItem(IDC_ABOUT_WEB_LINK)))
        connect(web, &QLabel::linkActivated, this, &CAboutDlg::OnClickWebLink);
    if (auto* news = qobject_cast<QLabel*>(GetDlgItem(IDC_ABOUT_NEWS_LINK)))
        connect(news, &QLabel::linkActivated, this, &CAboutDlg::OnClickNewsLink);
}

QWidget* CAboutDlg::GetDlgItem(int id) const {
    return dlgItem(this, id);
}

void CAboutDlg::OnClickWebLink() {
    m_openUrl(kWebSite);
}

void CAboutDlg::OnClickNewsLink() {
    m_openUrl(kNewsPage);
}

}  // namespace quillon
