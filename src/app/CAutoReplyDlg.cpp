#include "CAutoReplyDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

CAutoReplyDlg::CAutoReplyDlg(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildDialog(*this, dialogTemplate170(), {});
    setFixedSize(size());
    auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL));
    cancel->setAutoDefault(false);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CAutoReplyDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CAutoReplyDlg::GetDlgItem(int id) const { return dlgItem(this, id); }

bool CAutoReplyDlg::DoModal(ReplyChoices& choices) {
    qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHK_AUTO_REPLY))->setChecked(choices.enabled);
    qobject_cast<QComboBox*>(GetDlgItem(IDC_CB_REPLY_CHECK))->setCurrentIndex(choices.check + 1);
    for (int r = 0; r < kReplyRows; ++r) {
        const ReplyRow& row = choices.rows[std::size_t(r)];
        qobject_cast<QCheckBox*>(GetDlgItem(IDC_REPLY_ENABLE + 4 * r))->setChecked(row.enabled);
        qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_MATCH + 4 * r))->setText(row.match);
        qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_BYTES + 4 * r))->setText(row.reply);
        qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_DELAY + 4 * r))->setText(QString::number(row.delayMs));
    }
    setAttribute(Qt::WA_Moved, false);
    GetDlgItem(IDC_CHK_AUTO_REPLY)->setFocus();
    if (exec() != QDialog::Accepted) return false;
    choices = m_choices;
    return true;
}

ReplyChoices CAutoReplyDlg::read() const {
    ReplyChoices choices;
    choices.enabled = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHK_AUTO_REPLY))->isChecked();
    choices.check = qobject_cast<QComboBox*>(GetDlgItem(IDC_CB_REPLY_CHECK))->currentIndex() - 1;
    for (int r = 0; r < kReplyRows; ++r) {
        ReplyRow& row = choices.rows[std::size_t(r)];
        row.enabled = qobject_cast<QCheckBox*>(GetDlgItem(IDC_REPLY_ENABLE + 4 * r))->isChecked();
        row.match = qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_MATCH + 4 * r))->text();
        row.reply = qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_BYTES + 4 * r))->text();
        row.delayMs = qobject_cast<QLineEdit*>(GetDlgItem(IDC_REPLY_DELAY + 4 * r))->text().toInt();
    }
    return choices;
}

void CAutoReplyDlg::OnOK() {
    ReplyChoices choices = read();
    if (const ReplyProblem problem = findReplyProblem(choices); problem.row >= 0) {
        QApplication::beep();
        const int id = (problem.field == ReplyField::Match ? IDC_REPLY_MATCH : IDC_REPLY_BYTES) + 4 * problem.row;
        auto* field = qobject_cast<QLineEdit*>(GetDlgItem(id));
        field->setFocus();
        field->selectAll();
        return;
    }
    for (ReplyRow& row : choices.rows) row = normalisedRow(row);
    m_choices = choices;
    accept();
}

}  // namespace quillon
