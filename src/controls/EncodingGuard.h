// A one-line field whose text goes out in the text encoding chosen (a
// quick-send row): a character the encoding cannot carry would go out as
// "?", so an edit that brings one in (typed, composed, pasted, dropped) is
// refused whole and said (refused), as the send area refuses it
// (CHexEdit::refusedCharacter). A validator sees every way text enters a
// QLineEdit, which no set of event handlers does.
//
// Only what enters is judged: a field given a text that holds such a
// character (a row kept while the other encoding was chosen) keeps it, and
// may still be edited around it; it is refused when sent.
#pragma once

#include "text/TextEncoding.h"

#include <QString>
#include <QValidator>

class QLineEdit;

namespace quillon {

class EncodingGuard : public QValidator {
    Q_OBJECT

public:
    // Guards `field` from now on; the field owns the guard.
    explicit EncodingGuard(QLineEdit& field);

    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }
    // Off, any character is let in (a hex row's text is read as hex digits,
    // never encoded).
    void setActive(bool active) { m_active = active; }
    // Gives the field `text` as it stands, judged as held already.
    void setText(const QString& text);

    State validate(QString& input, int& pos) const override;

signals:
    void refused(const QString& character);

private:
    QLineEdit& m_field;
    // The field's text before the edit being judged.
    QString m_held;
    TextEncoding m_encoding = TextEncoding::Gbk;
    bool m_active = true;
};

} // namespace quillon
