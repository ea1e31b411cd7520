// The send history: what the send command sent, newest first, recalled into
// the send area with Ctrl+Up and Ctrl+Down and from its context menu. The
// rules are SendHistory's; the list is kept across starts by SendLists.
#include "CQuillonDlg.h"

#include "AreaBytes.h"
#include "AreaText.h"
#include "CHexEdit.h"
#include "Resource.h"

#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextCursor>

namespace quillon {
namespace {

// How many messages the menu offers, and how much of each it shows.
constexpr std::size_t kMenuMessages = 20;
constexpr qsizetype kMenuChars = 40;

// A message as a menu item: the first characters of the text it puts into
// the send area, with what a menu cannot show made visible: a line break as
// ↵, a tab as →, a raw byte as its hex digits in brackets. Hex input is
// marked, since its hex byte text could pass for text.
QString menuLabel(const SentMessage& message, TextEncoding encoding) {
    const QString text = sendBytesToAreaText(message.bytes, encoding);
    QString label;
    for (qsizetype i = 0; i < text.size() && i < kMenuChars; ++i) {
        const char16_t c = text[i].unicode();
        if (isAreaLineBreak(c)) label += QChar(0x21B5);
        else if (c == u'\t') label += QChar(0x2192);
        else if (isRawByteChar(c)) label += QStringLiteral("[%1]").arg(rawByteOf(c), 2, 16, QLatin1Char('0')).toUpper();
        else if (c == u'&') label += QStringLiteral("&&");  // not a mnemonic
        else label += text[i];
    }
    if (text.size() > kMenuChars) label += QChar(0x2026);
    return message.hex ? QStringLiteral("HEX ") + label : label;
}

// Ctrl+Up and Ctrl+Down (the keypad's too) in the send area, taken before
// the editor sees them.
class HistoryKeys : public QObject {
public:
    explicit HistoryKeys(CQuillonDlg& dlg, void (CQuillonDlg::*older)(), void (CQuillonDlg::*newer)())
        : QObject(&dlg), m_dlg(dlg), m_older(older), m_newer(newer) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) return false;
        if (key->key() == Qt::Key_Up) (m_dlg.*m_older)();
        else if (key->key() == Qt::Key_Down) (m_dlg.*m_newer)();
        else return false;
        return true;
    }

private:
    CQuillonDlg& m_dlg;
    void (CQuillonDlg::*m_older)();
    void (CQuillonDlg::*m_newer)();
};

}  // namespace

void CQuillonDlg::installHistoryKeys() {
    m_editSend->installEventFilter(new HistoryKeys(*this, &CQuillonDlg::OnHistoryOlder, &CQuillonDlg::OnHistoryNewer));
    m_editSend->setMenuExtension([this](QMenu& menu) { AddHistoryMenu(menu); });
}

void CQuillonDlg::RecordSent(const SendPayload& payload) {
    if (m_lists.history().record({payload.bytes, payload.hex})) ShowListStatus(m_lists.historyChanged());
}

void CQuillonDlg::OnHistoryOlder() {
    if (const SentMessage* message = m_lists.history().older()) RecallSent(*message);
}

void CQuillonDlg::OnHistoryNewer() {
    if (const SentMessage* message = m_lists.history().newer()) RecallSent(*message);
}

void CQuillonDlg::RecallSent(const SentMessage& message) {
    // The option's own handler, as a click on it: the conversion of the
    // area's current text comes with it, and is then replaced.
    QCheckBox* hex = checkBox(IDC_CHK_HEX_SEND);
    if (hex->isChecked() != message.hex) {
        hex->setChecked(message.hex);
        OnBnClickedHexSend();
    }
    // One edit, which Ctrl+Z takes back, and a change like typing (the
    // window title follows it while a data source is loaded). The bytes
    // become text by the area's own rule, so they go out again as they
    // went the first time.
    QTextCursor cursor(m_editSend->document());
    cursor.select(QTextCursor::Document);
    // In the encoding chosen now: bytes it does not decode stay raw-byte
    // boxes, so the bytes are the same whatever the choice.
    cursor.insertText(sendBytesToAreaText(message.bytes, m_editSend->encoding()));
    m_editSend->setTextCursor(cursor);
    m_editSend->ensureCursorVisible();
}

void CQuillonDlg::OnClearHistory() {
    m_lists.history().clear();
    ShowListStatus(m_lists.historyChanged());
}

void CQuillonDlg::AddHistoryMenu(QMenu& menu) {
    QMenu* history = menu.addMenu(QStringLiteral("历史记录"));
    const std::vector<SentMessage>& messages = m_lists.history().messages();
    history->setEnabled(!messages.empty());
    for (std::size_t i = 0; i < messages.size() && i < kMenuMessages; ++i) {
        connect(history->addAction(menuLabel(messages[i], m_editSend->encoding())), &QAction::triggered, this, [this, i] {
            if (const SentMessage* message = m_lists.history().recall(i)) RecallSent(*message);
        });
    }
    history->addSeparator();
    connect(history->addAction(QStringLiteral("清除历史记录")), &QAction::triggered, this,
            &CQuillonDlg::OnClearHistory);
}

void CQuillonDlg::ShowListStatus(const QString& sentence) {
    if (!sentence.isEmpty()) ShowStatus(sentence);
}

}  // namespace quillon
