#include "CAddBytes.h"

#include "CMaskedEdit.h"
#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "FieldRules.h"
#include "HexDigits.h"
#include "Resource.h"
#include "TemplateComboBox.h"
#include "WorkerWindow.h"

#include <QLabel>
#include <QPushButton>

namespace quillon {

CAddBytes::CAddBytes(QWidget* owner) : QDialog(owner) {
    // A modal frame with a caption and a close box; not resizable.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

CAddBytes::~CAddBytes() = default;

int CAddBytes::DoModal() {
    OnInitDialog();
    // Not placed by the program: the dialog then centres itself on its
    // owner as it shows, window frames included, at every opening.
    setAttribute(Qt::WA_Moved, false);
    const int result = exec();
    DestroyControls();
    return result;
}

QWidget* CAddBytes::GetDlgItem(int id) const {
    return dlgItem(this, id);
}

void CAddBytes::DoDataExchange() {
    m_cbAppendType = qobject_cast<TemplateComboBox*>(GetDlgItem(IDC_CB_APPEND_TYPE));
    m_editAppendDec = qobject_cast<CMaskedEdit*>(GetDlgItem(IDC_EDIT_APPEND_DEC));
    m_editAppendHex = qobject_cast<CMaskedEdit*>(GetDlgItem(IDC_EDIT_APPEND_HEX));
    m_stcAppendHex = qobject_cast<QLabel*>(GetDlgItem(IDC_STC_APPEND_HEX));
    m_stcAppendDec = qobject_cast<QLabel*>(GetDlgItem(IDC_STC_APPEND_DEC));
    m_stcAppendLabel = qobject_cast<QLabel*>(GetDlgItem(IDC_STC_APPEND_LABEL));
    m_cbChecksum = qobject_cast<TemplateComboBox*>(GetDlgItem(IDC_CB_CHECKSUM));
    m_stcChecksumLabel = qobject_cast<QLabel*>(GetDlgItem(IDC_STC_CHECKSUM_LABEL));
}

void CAddBytes::ConnectMessageMap() {
    // `activated` is the user's choice only; the selection OnInitDialog makes
    // runs no handler.
    connect(m_cbAppendType, &QComboBox::activated, this, &CAddBytes::OnCbnSelchangeAppendType);
    connect(m_editAppendDec, &QLineEdit::textChanged, this, &CAddBytes::OnEnChangeAppendDec);
    connect(m_cbChecksum, &QComboBox::activated, this, &CAddBytes::OnCbnSelchangeChecksum);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDOK)), &QPushButton::clicked, this, &QDialog::accept);
}

bool CAddBytes::OnInitDialog() {
    buildDialog(*this, dialogTemplate130(),
                {{IDC_EDIT_APPEND_DEC, [](QWidget* parent) { return new CMaskedEdit(parent); }},
                 {IDC_EDIT_APPEND_HEX, [](QWidget* parent) { return new CMaskedEdit(parent); }}});
    setFixedSize(size());
    DoDataExchange();
    ConnectMessageMap();

    m_cbAppendType->setCurrentIndex(m_nAppendType.load());
    m_cbChecksum->setCurrentIndex(m_nChecksumKind.load());
    m_editAppendDec->SetValidChars(QStringLiteral("0123456789"));
    m_editAppendDec->setMaxLength(3);
    m_editAppendHex->SetValidChars(QString::fromLatin1(kHexDigitChars));
    m_editAppendHex->setMaxLength(2);
    // Three digits ("001"); the change handler fills the hex field from it.
    m_editAppendDec->setText(QStringLiteral("%1").arg(m_byAppendByte.load(), 3, 10, QLatin1Char('0')));
    ShowCustomByteGroup();
    return true;
}

void CAddBytes::OnCbnSelchangeAppendType() {
    m_nAppendType = m_cbAppendType->currentIndex();
    ShowCustomByteGroup();
}

void CAddBytes::OnCbnSelchangeChecksum() {
    m_nChecksumKind = m_cbChecksum->currentIndex();
}

void CAddBytes::OnEnChangeAppendDec() {
    m_byAppendByte = applyByteField(*m_editAppendDec, *m_editAppendHex);
}

void CAddBytes::ShowCustomByteGroup() {
    const bool shown = m_nAppendType == kAppendCustomByte;
    for (QWidget* w : std::initializer_list<QWidget*>{m_editAppendDec, m_editAppendHex, m_stcAppendHex,
                                                      m_stcAppendDec, m_stcAppendLabel})
        w->setVisible(shown);
    // The checksum group stands in the same row, for kind 4 only.
    const bool checksum = m_nAppendType == kAppendCrc;
    m_stcChecksumLabel->setVisible(checksum);
    m_cbChecksum->setVisible(checksum);
}

void CAddBytes::DestroyControls() {
    // The dialog's window goes when it closes; the settings stay.
    const QList<QWidget*> controls = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    m_cbAppendType = nullptr;
    m_editAppendDec = nullptr;
    m_editAppendHex = nullptr;
    m_stcAppendHex = m_stcAppendDec = m_stcAppendLabel = nullptr;
    m_cbChecksum = nullptr;
    m_stcChecksumLabel = nullptr;
    qDeleteAll(controls);
}

}  // namespace quillon
