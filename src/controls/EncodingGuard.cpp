#include "EncodingGuard.h"

#include "AreaText.h"

#include <QLineEdit>

namespace quillon {

EncodingGuard::EncodingGuard(QLineEdit& field) : QValidator(&field), m_field(field), m_held(field.text())
{
    // After a change has been judged (or undone), never before.
    connect(&field, &QLineEdit::textChanged, this, [this](const QString& text) { m_held = text; });
    field.setValidator(this);
}

void EncodingGuard::setText(const QString& text)
{
    m_held = text;
    m_field.setText(text);
}

QValidator::State EncodingGuard::validate(QString& input, int& /*pos*/) const
{
    if (!m_active)
        return Acceptable;
    // Each uncarried character the field held before may stay; one more is
    // what the edit brought in.
    QStringList held = uncarriedCharacters(m_held, m_encoding);
    for (const QString& character : uncarriedCharacters(input, m_encoding)) {
        if (held.removeOne(character))
            continue;
        // The edit is undone by the field; saying so changes nothing it judges.
        emit const_cast<EncodingGuard*>(this)->refused(character);
        return Invalid;
    }
    return Acceptable;
}

} // namespace quillon
