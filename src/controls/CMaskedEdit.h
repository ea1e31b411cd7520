// A one-line edit that lets the user type only the characters of a given set
// (the decimal and hex byte fields). It filters typed characters only: pasting
// through the context menu or Shift+Insert is not filtered, and the field's
// owner sets its length limit (setMaxLength) and its meaning.
#pragma once

#include <QLineEdit>
#include <QString>

namespace quillon {

class CMaskedEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit CMaskedEdit(QWidget* parent = nullptr);

    // Replaces the set of characters that typing may enter; the text already
    // in the field stays as it is. Empty after construction (only Backspace
    // passes then).
    void SetValidChars(QString chars);
    const QString& validChars() const { return m_strValidChars; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    QString admitted(const QString& typed) const;

    QString m_strValidChars;
};

} // namespace quillon
