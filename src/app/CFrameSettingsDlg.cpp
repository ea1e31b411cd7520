#include "CFrameSettingsDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "Resource.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

CFrameSettingsDlg::CFrameSettingsDlg(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    buildDialog(*this, dialogTemplate180(), {});
    setFixedSize(size());
    auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(IDCANCEL));
    // A focused button would otherwise take Enter for itself.
    cancel->setAutoDefault(false);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &CFrameSettingsDlg::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget* CFrameSettingsDlg::GetDlgItem(int id) const { return dlgItem(this, id); }

bool CFrameSettingsDlg::DoModal(FrameChoices& choices) {
    qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_FRAME_SILENCE))->setText(choices.silenceMs);
    qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_FRAME_END))->setText(choices.endHex);
    qobject_cast<QComboBox*>(GetDlgItem(IDC_CB_FRAME_CHECK))->setCurrentIndex(choices.check + 1);
    qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHK_MODBUS))->setChecked(choices.modbus);
    setAttribute(Qt::WA_Moved, false);
    GetDlgItem(IDC_EDIT_FRAME_SILENCE)->setFocus();
    if (exec() != QDialog::Accepted) return false;
    choices = m_choices;
    return true;
}

void CFrameSettingsDlg::OnOK() {
    auto* end = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_FRAME_END));
    if (!frameEndBytes(end->text())) {
        QApplication::beep();
        end->setFocus();
        end->selectAll();
        return;
    }
    m_choices.silenceMs = qobject_cast<QLineEdit*>(GetDlgItem(IDC_EDIT_FRAME_SILENCE))->text().trimmed();
    m_choices.endHex = end->text().trimmed();
    m_choices.check = qobject_cast<QComboBox*>(GetDlgItem(IDC_CB_FRAME_CHECK))->currentIndex() - 1;
    m_choices.modbus = qobject_cast<QCheckBox*>(GetDlgItem(IDC_CHK_MODBUS))->isChecked();
    accept();
}

}  // namespace quillon
