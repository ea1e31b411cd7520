#include "CHexEdit.h"

#include "AreaText.h"
#include "EditCommands.h"
#include "PasteRules.h"
#include "Prompter.h"
#include "RawByteBox.h"
#include "text/AreaBytes.h"
#include "text/HexText.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillon {
namespace {

const QString kPasteQuestion = QStringLiteral(
    "您复制的是16进制数据吗？\n\n\t粘贴16进制快捷键CTRL+H\n\t粘贴10进制快捷键CTRL+D");
const QString kPasteQuestionTitle = QStringLiteral("请选择");
const QString kForeignCharsQuestion = QStringLiteral(
    "你要粘贴16进制数据中包含非16进制字符，这些字符在粘贴过程中将被忽略，真的要粘贴吗？");
const QString kLargePasteWarning = QStringLiteral(
    "你要粘贴的数据量较大,发送区最多发送4K字节,超过部分将不会发送");
const QString kWarningTitle = QStringLiteral("警告");

// Modifiers that do not make a key a shortcut: Shift, the keypad flag and the
// AltGr group switch that X11 reports for third-level characters.
constexpr Qt::KeyboardModifiers kTypingModifiers =
    Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier;

bool isShortcutKey(const QKeyEvent* event)
{
    return (event->modifiers() & ~kTypingModifiers) != Qt::NoModifier;
}

// A key the editor would take as typed text: printable text, tab, or a line
// break (Return and Enter give "\r").
bool isTypedKey(const QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || isShortcutKey(event))
        return false;
    const QChar c = text.front();
    return c.isPrint() || c.isSurrogate() || c == u'\t' || c == u'\r' || c == u'\n';
}

// Shortcuts that delete runs of characters at once; in hex input they would
// tear triplets apart, and the platform's edit control has no such keys.
bool isRunDeletion(const QKeyEvent* event)
{
    return event->matches(QKeySequence::DeleteStartOfWord)
        || event->matches(QKeySequence::DeleteEndOfWord)
        || event->matches(QKeySequence::DeleteEndOfLine)
        || event->matches(QKeySequence::DeleteCompleteLine)
        || event->matches(QKeySequence::Delete);
}

// Tab moves the focus, as in a dialog; Ctrl+Tab is how a tab is typed.
bool isCtrlTab(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Tab && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// The start of `text` that `room` bytes hold, in whole characters.
QString cutToRoom(const QString& text, std::size_t room, TextEncoding encoding)
{
    return text.left(areaTextFitting(text, room, encoding));
}

} // namespace

CHexEdit::CHexEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    // Tab and Shift+Tab leave the area, in both inputs, as they leave any
    // control of a dialog.
    setTabChangesFocus(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_bReplacing)
            emit changed();
    });
}

void CHexEdit::ReplaceText(const QString& text)
{
    const bool replacing = m_bReplacing;
    m_bReplacing = true;
    setPlainText(text);
    m_bReplacing = replacing;
}

void CHexEdit::ClearAll()
{
    const bool wasEmpty = document()->isEmpty();
    const bool undo = isUndoRedoEnabled();
    setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    setUndoRedoEnabled(undo);
    // Removing text notifies through textChanged; nothing to remove does not.
    if (wasEmpty && !m_bReplacing)
        emit changed();
}

void CHexEdit::ConvertToHex()
{
    m_bHexMode = true;
    const std::string hex = convertToHexText(areaTextToSendBytes(toPlainText(), m_encoding));
    ReplaceText(QString::fromLatin1(hex.data(), qsizetype(hex.size())));
}

void CHexEdit::ConvertToText()
{
    m_bHexMode = false;
    ReplaceText(sendBytesToAreaText(convertToPlainText(areaTextToSendBytes(toPlainText(), m_encoding)), m_encoding));
}

void CHexEdit::SetHexMode(bool hexMode)
{
    m_bHexMode = hexMode;
}

void CHexEdit::SetEncoding(TextEncoding encoding)
{
    const TextEncoding before = std::exchange(m_encoding, encoding);
    // Hex byte text is ASCII in either encoding.
    if (m_bHexMode || before == encoding)
        return;
    const QString text = toPlainText();
    const QString shown = sendBytesToAreaText(areaTextToSendBytes(text, before), encoding);
    if (shown == text)
        return;
    const std::size_t caretByte = areaTextBytes(QStringView(text).left(textCursor().position()), before);
    ReplaceText(shown);
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(areaTextFitting(shown, caretByte, encoding)));
    setTextCursor(cursor);
}

bool CHexEdit::carries(const QString& text)
{
    const QString refused = uncarriedCharacter(text, m_encoding);
    if (refused.isEmpty())
        return true;
    emit refusedCharacter(refused);
    return false;
}

void CHexEdit::setTextLimit(int bytes)
{
    m_nTextLimit = bytes > 0 ? bytes : kNoTextLimit;
}

void CHexEdit::PasteDec()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    if (!m_bHexMode) {
        paste();   // the editor's own paste, through insertFromMimeData
        return;
    }
    if (!carries(clip))
        return;
    const std::string bytes = areaTextToSendBytes(clip, m_encoding);
    if (paste::decimalPasteWarns(areaBytes(), bytes.size()))
        Prompter::instance().message(this, kLargePasteWarning, kWarningTitle, Prompter::Ok);
    typeHex(paste::byteDigits(bytes));
}

void CHexEdit::PasteHex()
{
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    if (paste::hasForeignChars(clip)
        && Prompter::instance().message(this, kForeignCharsQuestion, kWarningTitle, Prompter::OkCancel)
               == Prompter::AnswerCancel)
        return;
    if (paste::hexPasteWarns(areaBytes(), areaTextBytes(clip, m_encoding)))
        Prompter::instance().message(this, kLargePasteWarning, kWarningTitle, Prompter::Ok);
    if (m_bHexMode) {
        typeHex(paste::admittedHexChars(clip));
        return;
    }
    EditState st = state();
    paste::typeBytes(st, paste::hexPairsToBytes(clip), m_nTextLimit, m_encoding);
    apply(st);
}

void CHexEdit::OnHotKey(int id)
{
    if (id == kHotKeyPasteDec)
        PasteDec();
    else if (id == kHotKeyPasteHex)
        PasteHex();
}

bool CHexEdit::OnCommand(int command)
{
    switch (command) {
    case EditCommand::Undo:
        if (!isReadOnly())
            undo();
        return true;
    case EditCommand::Cut:
        OnCut();
        return true;
    case EditCommand::Copy:
        copy();
        return true;
    case EditCommand::Paste:
        OnPaste();
        return true;
    case EditCommand::Clear:
        OnClear();
        return true;
    case EditCommand::SelectAll:
        selectAll();
        return true;
    case EditCommand::PasteDec:
        PasteDec();
        return true;
    case EditCommand::PasteHex:
        PasteHex();
        return true;
    default:
        return false;
    }
}

EditMenuState CHexEdit::menuState() const
{
    const QTextCursor cursor = textCursor();
    const int length = document()->characterCount() - 1;
    EditMenuState st;
    st.canUndo = document()->isUndoAvailable();
    st.readOnly = isReadOnly();
    st.hasSelection = cursor.hasSelection();
    st.clipboardHasText = clipboardHasText();
    st.textEmpty = length == 0;
    st.wholeTextSelected = cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
    return st;
}

QMenu* CHexEdit::createContextMenu()
{
    return createEditContextMenu(menuState(), this, m_menuExtension);
}

void CHexEdit::contextMenuEvent(QContextMenuEvent* event)
{
    setFocus(Qt::PopupFocusReason);
    if (const int command = execEditContextMenu(menuState(), this, event->globalPos(), m_menuExtension))
        OnCommand(command);
}

void CHexEdit::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    // Raw bytes have no glyph: each gets a box over its character cell.
    QPainter painter(viewport());
    const QTextCursor selection = textCursor();
    const QPointF offset = contentOffset();
    // The caret as the editor has just drawn it, at the left edge of its
    // position's cell (-1 while it blinks off or stands in preedit text);
    // a box painted over that cell covers it, so it is drawn again on top.
    // In overwrite mode the editor shows it as a selected cell instead.
    const bool caretDrawn = !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
    const int caret = caretDrawn && !overwriteMode() ? getPaintContext().cursorPosition : -1;
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF bounds = blockBoundingGeometry(block).translated(offset);
        if (bounds.top() > event->rect().bottom())
            break;
        const QString text = block.text();
        const QTextLayout* layout = block.layout();
        const QPointF origin = bounds.topLeft() + layout->position();
        for (int i = 0; i < text.size(); ++i) {
            const char16_t c = text[i].unicode();
            if (!isRawByteChar(c))
                continue;
            const QTextLine line = layout->lineForTextPosition(i);
            if (!line.isValid())
                continue;
            const qreal left = line.cursorToX(i);
            const qreal right = line.cursorToX(i + 1);
            const QRectF cell(origin.x() + std::min(left, right), origin.y() + line.y(), std::abs(right - left),
                              line.height());
            const int at = block.position() + i;
            drawRawByteBox(painter, cell, rawByteOf(c), palette(),
                           at >= selection.selectionStart() && at < selection.selectionEnd());
            if (at == caret)
                layout->drawCursor(&painter, bounds.topLeft(), i, cursorWidth());
        }
    }
}

void CHexEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {   // Ctrl+V, Shift+Insert
        OnPaste();
        event->accept();
        return;
    }
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (isCtrlTab(event)) {
        // A tab has no place in hex byte text.
        if (!m_bHexMode)
            typeText(QStringLiteral("\t"));
        event->accept();
        return;
    }
    if (m_bHexMode) {
        if (event->key() == Qt::Key_Delete) {
            OnDeleteKey();
        } else if (event->matches(QKeySequence::Cut)) {
            OnCut();
        } else if (!isShortcutKey(event) && event->key() == Qt::Key_Backspace) {
            OnBackspaceKey();
        } else if (isTypedKey(event)) {
            typeHex(event->text());
        } else if (isShortcutKey(event) && isRunDeletion(event)) {
            // Dropped: deleting words or lines would tear the triplets apart.
        } else {
            QPlainTextEdit::keyPressEvent(event);   // movement, copy, undo, select all
            return;
        }
        event->accept();
        return;
    }
    if (isTypedKey(event) && !carries(event->text())) {
        event->accept();
        return;
    }
    if (m_nTextLimit >= 0 && isTypedKey(event)) {
        const QTextCursor cursor = textCursor();
        if (areaTextBytes(event->text(), m_encoding) > roomFor(cursor.selectionStart(), cursor.selectionEnd())) {
            event->accept();   // at the limit the key is refused
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CHexEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    if (m_bHexMode) {
        // Committed characters are typed characters; a composition in progress
        // is not shown, since no character of it could enter the triplets.
        if (!event->commitString().isEmpty())
            typeHex(event->commitString());
        event->accept();
        return;
    }
    const QString commit = event->commitString();
    if (!commit.isEmpty() && !carries(commit)) {
        // The composition ends with nothing entered.
        QInputMethodEvent refused(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&refused);
        event->accept();
        return;
    }
    if (m_nTextLimit >= 0 && !commit.isEmpty()) {
        // The editor removes the selection, then replaces the given range
        // around the caret by the commit.
        const QTextCursor cursor = textCursor();
        QString kept = toPlainText();
        kept.remove(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
        const qsizetype from = std::clamp<qsizetype>(cursor.selectionStart() + event->replacementStart(), 0, kept.size());
        const qsizetype to = std::clamp<qsizetype>(from + event->replacementLength(), from, kept.size());
        const std::size_t room = paste::roomAround(kept, from, to, m_nTextLimit, m_encoding);
        const QString allowed = cutToRoom(commit, room, m_encoding);
        if (allowed.size() != commit.size()) {
            QInputMethodEvent shortened(event->preeditString(), event->attributes());
            shortened.setCommitString(allowed, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&shortened);
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool CHexEdit::canInsertFromMimeData(const QMimeData* source) const
{
    // Dropped text would bypass the typing rules of hex input.
    return !m_bHexMode && QPlainTextEdit::canInsertFromMimeData(source);
}

void CHexEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_bHexMode || !source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    QString text = source->text();
    if (!carries(text))
        return;
    if (m_nTextLimit >= 0)
        text = cutToRoom(text, roomFor(cursor.selectionStart(), cursor.selectionEnd()), m_encoding);
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CHexEdit::OnPaste()
{
    if (isReadOnly())
        return;
    if (Prompter::instance().message(this, kPasteQuestion, kPasteQuestionTitle, Prompter::YesNo)
        == Prompter::AnswerYes)
        PasteHex();
    else
        PasteDec();
}

void CHexEdit::OnCut()
{
    if (isReadOnly())
        return;
    if (m_bHexMode) {
        EditState st = state();
        hex::widenSelection(st);
        QTextCursor cursor = textCursor();
        cursor.setPosition(st.start);
        cursor.setPosition(st.end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
    }
    cut();
}

void CHexEdit::OnClear()
{
    if (isReadOnly() || !textCursor().hasSelection())
        return;
    if (m_bHexMode) {
        OnDeleteKey();
        return;
    }
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void CHexEdit::OnDeleteKey()
{
    EditState st = state();
    hex::deleteKey(st, m_nTextLimit);
    apply(st);
}

void CHexEdit::OnBackspaceKey()
{
    EditState st = state();
    hex::backspace(st);
    apply(st);
}

void CHexEdit::typeHex(QStringView chars)
{
    EditState st = state();
    hex::typeChars(st, chars, m_nTextLimit);
    apply(st);
}

EditState CHexEdit::state() const
{
    const QTextCursor cursor = textCursor();
    return EditState{toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
}

void CHexEdit::apply(const EditState& next)
{
    const QString current = toPlainText();
    QTextCursor cursor(document());
    if (current != next.text) {
        const qsizetype shorter = std::min(current.size(), next.text.size());
        qsizetype prefix = 0;
        while (prefix < shorter && current[prefix] == next.text[prefix])
            ++prefix;
        qsizetype suffix = 0;
        while (suffix < shorter - prefix
               && current[current.size() - 1 - suffix] == next.text[next.text.size() - 1 - suffix])
            ++suffix;
        cursor.setPosition(int(prefix));
        cursor.setPosition(int(current.size() - suffix), QTextCursor::KeepAnchor);
        cursor.insertText(next.text.mid(prefix, next.text.size() - prefix - suffix));
    }
    cursor.setPosition(next.start);
    cursor.setPosition(next.end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CHexEdit::typeText(const QString& text)
{
    QTextCursor cursor = textCursor();
    if (m_nTextLimit >= 0 && areaTextBytes(text, m_encoding) > roomFor(cursor.selectionStart(), cursor.selectionEnd()))
        return;
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

std::size_t CHexEdit::roomFor(qsizetype from, qsizetype to) const
{
    return paste::roomAround(toPlainText(), from, to, m_nTextLimit, m_encoding);
}

std::size_t CHexEdit::areaBytes() const
{
    return areaTextBytes(toPlainText(), m_encoding);
}

} // namespace quillon
