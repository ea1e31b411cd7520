#include "CQuickSendDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "EncodingGuard.h"
#include "Resource.h"
#include "WindowPlacement.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

CQuickSendDlg::CQuickSendDlg(QWidget* owner) : QDialog(owner) {
    // A tool window of the main window: caption and close box, not
    // resizable, kept above its owner by the window manager.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(false);
}

CQuickSendDlg::~CQuickSendDlg() {
    // Hidden while still whole. ~QDialog hides it after this part is gone,
    // and the focus leaving a field then calls this class's member
    // (editingFinished -> edited) on what is only a QDialog by then.
    hide();
}

QWidget* CQuickSendDlg::GetDlgItem(int id) const {
    return dlgItem(this, id);
}

void CQuickSendDlg::Create() {
    if (m_bCreated) return;
    m_bCreated = true;
    buildDialog(*this, dialogTemplate140());
    setFixedSize(size());
    for (int row = 0; row < kQuickSendRows; ++row) {
        auto* name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_QS_NAME + row));
        auto* content = qobject_cast<QLineEdit*>(GetDlgItem(IDC_QS_CONTENT + row));
        auto* hex = qobject_cast<QCheckBox*>(GetDlgItem(IDC_QS_HEX + row));
        auto* send = qobject_cast<QPushButton*>(GetDlgItem(IDC_QS_SEND + row));
        // The content as long as the send area's text may be.
        content->setMaxLength(4096);
        auto* guard = new EncodingGuard(*content);
        guard->setEncoding(m_encoding);
        m_guards.push_back(guard);
        connect(guard, &EncodingGuard::refused, this, &CQuickSendDlg::refusedCharacter);
        connect(hex, &QCheckBox::toggled, guard, [guard](bool hexRow) { guard->setActive(!hexRow); });
        // No button is the default: Enter sends the row it is typed in, not
        // the first row's.
        send->setAutoDefault(false);
        send->setDefault(false);
        connect(send, &QPushButton::clicked, this, [this, row] { emit sendRow(row); });
        connect(content, &QLineEdit::returnPressed, this, [this, row] { emit sendRow(row); });
        connect(name, &QLineEdit::returnPressed, this, [this, row] { emit sendRow(row); });
        connect(name, &QLineEdit::editingFinished, this, &CQuickSendDlg::edited);
        connect(content, &QLineEdit::editingFinished, this, &CQuickSendDlg::edited);
        connect(hex, &QCheckBox::clicked, this, &CQuickSendDlg::edited);
    }
}

void CQuickSendDlg::SetRows(const std::vector<QuickSendRow>& rows) {
    Create();
    for (int row = 0; row < kQuickSendRows; ++row) {
        const QuickSendRow r = static_cast<std::size_t>(row) < rows.size() ? rows[std::size_t(row)] : QuickSendRow{};
        qobject_cast<QLineEdit*>(GetDlgItem(IDC_QS_NAME + row))->setText(r.name);
        m_guards[std::size_t(row)]->setText(r.content);
        qobject_cast<QCheckBox*>(GetDlgItem(IDC_QS_HEX + row))->setChecked(r.hex);
    }
}

std::vector<QuickSendRow> CQuickSendDlg::Rows() const {
    std::vector<QuickSendRow> rows(kQuickSendRows);
    if (!m_bCreated) return rows;
    for (int row = 0; row < kQuickSendRows; ++row) {
        QuickSendRow& r = rows[std::size_t(row)];
        r.name = qobject_cast<QLineEdit*>(GetDlgItem(IDC_QS_NAME + row))->text();
        r.content = qobject_cast<QLineEdit*>(GetDlgItem(IDC_QS_CONTENT + row))->text();
        r.hex = qobject_cast<QCheckBox*>(GetDlgItem(IDC_QS_HEX + row))->isChecked();
    }
    return rows;
}

void CQuickSendDlg::SetEncoding(TextEncoding encoding) {
    m_encoding = encoding;
    for (EncodingGuard* guard : m_guards) guard->setEncoding(encoding);
}

void CQuickSendDlg::ShowBeside(const QWidget& main) {
    Create();
    if (!isVisible()) placeBeside(*this, main);
    show();
    raise();
    activateWindow();
}

void CQuickSendDlg::hideEvent(QHideEvent* event) {
    emit edited();
    QDialog::hideEvent(event);
}

}  // namespace quillon
