// The send area's edit control. In text input it is the toolkit's multi-line
// edit with three additions: its own context menu with two extra paste
// commands, a question on every paste (hex or not), and the paste hot keys
// 4097 (Ctrl+D) and 4098 (Ctrl+H), which the main window delivers through
// OnHotKey. In hex input it also keeps the text in hex byte text form while
// the user types, deletes, cuts and pastes (rules in HexTyping.h). As in a
// dialog, Tab and Shift+Tab move the focus on; Ctrl+Tab types a tab (text
// input only).
//
// The text stands for bytes by the rule of text/AreaBytes.h, through
// AreaText.h, in the text encoding chosen (SetEncoding): what enters as bytes
// (ConvertToText, a loaded file, a hex paste in text input, bar the bytes it
// types as keys: PasteRules.h) goes out byte for byte, and typed text goes
// out in the encoding; a character it cannot carry is refused where it is
// typed, pasted or dropped. A byte that is no character of the area (one code page 936 does
// not decode, a lone CR or LF, a control byte) is one raw-byte character,
// drawn as a framed box with its hex digits (RawByteBox.h); typing, deleting,
// copying and pasting inside the area treat it as one character that stays
// its byte, and the text limit counts it as one byte.
#pragma once

#include "EditContextMenu.h"
#include "HexTyping.h"
#include "text/TextEncoding.h"

#include <QPlainTextEdit>

#include <utility>

namespace quillon {

class CHexEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kHotKeyPasteDec = 4097;
    static constexpr int kHotKeyPasteHex = 4098;

    explicit CHexEdit(QWidget* parent = nullptr);

    // Hex input; changed by ConvertToHex, ConvertToText and SetHexMode.
    bool m_bHexMode = false;

    // Switch into hex input and replace the text by the hex byte text of its
    // first 1365 code page 936 bytes / switch out of it and replace the text
    // by the bytes its hex byte text holds (up to the first zero byte). One
    // step each; the caret ends at 0 and the undo history is emptied.
    void ConvertToHex();
    void ConvertToText();
    // Sets the mode without touching the text.
    void SetHexMode(bool hexMode);
    // The text encoding that typed text goes out in (GBK at the start). In
    // text input the same bytes are shown anew, decoded by the new one:
    // what goes out does not change by looking. One step, like loading a
    // file: no changed(), the undo history emptied, the caret kept at its
    // byte.
    void SetEncoding(TextEncoding encoding);
    TextEncoding encoding() const { return m_encoding; }
    // Replaces the whole text at once, as loading a file does: one step that
    // raises no changed(), with the caret at 0 and the undo history emptied.
    void ReplaceText(const QString& text);
    // Selects the whole text and replaces it by nothing, without undo (no
    // step to undo, and nothing from before). Like the platform's
    // replace-selection, it raises changed() even when the area was already
    // empty.
    void ClearAll();

    // Paste the clipboard as text (hex input: every byte's two digits as if
    // typed) / as hex digits. Neither asks "hex or not"; both may warn.
    void PasteDec();
    void PasteHex();
    void OnHotKey(int id);

    // The most code page 936 bytes, counted as they are sent (a line break as
    // CR LF), that typing, pasting and input methods may leave in the area:
    // further input is refused, pastes are cut short at a whole character.
    // Hex byte text is ASCII, so in hex input these are its characters.
    // Setting the text from code is not limited. 0 or negative: no limit.
    void setTextLimit(int bytes);
    int textLimit() const { return m_nTextLimit; }

    // The context menu's commands (EditCommands.h); false for any other.
    bool OnCommand(int command);

    // Items the window adds after the menu's own (EditMenuExtension), built
    // afresh each time the menu opens.
    void setMenuExtension(EditMenuExtension extend) { m_menuExtension = std::move(extend); }

    // The context menu for the current state, for OnContextMenu and tests.
    QMenu* createContextMenu();

signals:
    // The send area's change notification: every change of its text (typing,
    // pasting, cutting, deleting, undo, a removal through a QTextCursor) but
    // the whole-text replacements of ReplaceText, ConvertToHex and
    // ConvertToText; and every ClearAll.
    void changed();
    // Typed, pasted or dropped text held `character`, which the encoding
    // cannot carry, and was refused whole, so that it never goes out as "?".
    void refusedCharacter(const QString& character);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;

private:
    EditState state() const;
    EditMenuState menuState() const;
    // Writes `next` back as one undoable edit (only the changed middle part
    // of the text is replaced) and sets its selection.
    void apply(const EditState& next);
    void OnPaste();
    void OnCut();
    void OnClear();
    void OnDeleteKey();
    void OnBackspaceKey();
    void typeHex(QStringView chars);
    // Text input: `text` typed at the caret, or refused whole when it does
    // not fit.
    void typeText(const QString& text);
    // The bytes left under the limit for what replaces the text from `from`
    // to `to`.
    std::size_t roomFor(qsizetype from, qsizetype to) const;
    std::size_t areaBytes() const;
    // Whether the encoding carries every character of `text`; if not, says
    // so (refusedCharacter) and returns false.
    bool carries(const QString& text);

    int m_nTextLimit = kNoTextLimit;
    TextEncoding m_encoding = TextEncoding::Gbk;
    bool m_bReplacing = false;
    EditMenuExtension m_menuExtension;
};

} // namespace quillon
