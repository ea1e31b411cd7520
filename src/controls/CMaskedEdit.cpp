#include "CMaskedEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

#include <utility>

namespace quillon {
namespace {

// Keys that reach an edit control as characters while Control is held:
// Control with a letter, [, \, ], ^, _ or @ gives a control character, and
// Control+Backspace gives DEL. No set holds those characters, so these keys,
// the copy, cut, paste and undo shortcuts among them, do nothing in the field.
bool isControlCharacterKey(const QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) || (event->modifiers() & Qt::AltModifier))
        return false;
    const int key = event->key();
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || key == Qt::Key_BracketLeft
        || key == Qt::Key_Backslash || key == Qt::Key_BracketRight || key == Qt::Key_AsciiCircum
        || key == Qt::Key_Underscore || key == Qt::Key_At || key == Qt::Key_Backspace;
}

} // namespace

CMaskedEdit::CMaskedEdit(QWidget* parent) : QLineEdit(parent) {}

void CMaskedEdit::SetValidChars(QString chars)
{
    m_strValidChars = std::move(chars);
}

QString CMaskedEdit::admitted(const QString& typed) const
{
    QString out;
    for (QChar c : typed)
        if (m_strValidChars.contains(c))
            out.append(c);
    return out;
}

void CMaskedEdit::keyPressEvent(QKeyEvent* event)
{
    if (isControlCharacterKey(event)) {
        event->accept();
        return;
    }
    const QString text = event->text();
    // Keys without printable text (Backspace, Delete, arrows, Return, Escape,
    // Tab) keep their usual meaning; Return and Escape reach the dialog.
    if (text.isEmpty() || !(text.front().isPrint() || text.front().isSurrogate())) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const QString kept = admitted(text);
    if (kept == text)
        QLineEdit::keyPressEvent(event);
    else if (!kept.isEmpty())
        insert(kept);
    event->accept();
}

void CMaskedEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Characters from an input method are typed characters too.
    const QString commit = event->commitString();
    const QString kept = admitted(commit);
    if (kept == commit) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->accept();
}

} // namespace quillon
