#include "CNetworkPortDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "NetworkAddress.h"
#include "NetworkTexts.h"
#include "Resource.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

CNetworkPortDlg::CNetworkPortDlg(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildDialog(*this, dialogTemplate150(), {});
    setFixedSize(size());
    auto* address = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NET_ADDRESS));
    address->setPlaceholderText(networkAddressHint());
    auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK));
    auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL));
    // A focused button would otherwise take Enter for itself.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CNetworkPortDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // What was said of the last try goes as the user corrects it.
    connect(address, &QLineEdit::textEdited, this,
            [this] { qobject_cast<QLabel*>(GetDlgItem(IDC_STC_NET_PROBLEM))->clear(); });
}

QString CNetworkPortDlg::DoModal() {
    m_address.clear();
    setAttribute(Qt::WA_Moved, false);
    GetDlgItem(IDC_EDIT_NET_ADDRESS)->setFocus();
    return exec() == QDialog::Accepted ? m_address : QString();
}

QWidget* CNetworkPortDlg::GetDlgItem(int id) const {
    return dlgItem(this, id);
}

void CNetworkPortDlg::OnOK() {
    const QString typed = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_NET_ADDRESS))->text();
    NetworkAddressProblem problem = NetworkAddressProblem::None;
    const auto address = parseNetworkAddress(typed.toStdString(), &problem);
    if (!address) {
        qobject_cast<QLabel*>(GetDlgItem(IDC_STC_NET_PROBLEM))->setText(networkAddressProblemText(problem));
        GetDlgItem(IDC_EDIT_NET_ADDRESS)->setFocus();
        return;
    }
    m_address = QString::fromStdString(address->text());
    accept();
}

}  // namespace quillon
