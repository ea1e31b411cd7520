#pragma once
// The quick-send window (template 140): twenty rows of a name, a content, a
// hex tick and a send button, edited in place. Non-modal, owned by the main
// window and shown beside it. It only shows and edits the rows: the main
// window keeps the list (SendLists) and sends a row through its send path
// when the row asks (sendRow), and takes the rows back whenever they were
// edited (edited). A text row's field refuses a character the encoding
// chosen cannot carry (EncodingGuard.h), and says so (refusedCharacter).
#include "QuickSend.h"
#include "TextEncoding.h"

#include <QDialog>
#include <vector>

namespace quillon {

class EncodingGuard;

class CQuickSendDlg : public QDialog {
    Q_OBJECT

public:
    explicit CQuickSendDlg(QWidget* owner);
    ~CQuickSendDlg() override;

    QWidget* GetDlgItem(int id) const;

    // Creates the controls on first use and shows `rows` in them.
    void SetRows(const std::vector<QuickSendRow>& rows);
    // The rows as they stand in the controls.
    std::vector<QuickSendRow> Rows() const;
    // The send area's encoding, in which text rows go out.
    void SetEncoding(TextEncoding encoding);

    // Shows the window right of `main`'s frame, or left of it where the
    // screen has no room on the right, and brings it forward.
    void ShowBeside(const QWidget& main);

signals:
    // Row `row` (from 0) asks to be sent: its button, or Enter in its fields.
    void sendRow(int row);
    // A field was left after an edit, a tick changed, or the window is
    // being hidden (a field may still be in the middle of an edit).
    void edited();
    // A text row's field refused `character`, which the encoding cannot carry.
    void refusedCharacter(const QString& character);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Create();
    bool m_bCreated = false;
    TextEncoding m_encoding = TextEncoding::Gbk;
    std::vector<EncodingGuard*> m_guards;  // one per row's content, owned by the field
};

}  // namespace quillon
