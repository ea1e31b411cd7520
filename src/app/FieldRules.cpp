#include "FieldRules.h"

#include "text/HexDigits.h"

#include <QLineEdit>
#include <algorithm>

namespace quillon {

int fieldValue(const QString& digits) {
    // The fields hold at most four digits; saturating keeps a longer text
    // (never typed, but settable) from wrapping into a small value.
    long long value = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9') continue;
        value = std::min(value * 10 + (c.unicode() - u'0'), 1'000'000'000LL);
    }
    return static_cast<int>(value);
}

LoopTime normaliseLoopTime(const QString& fieldText) {
    const int units = fieldValue(fieldText);
    if (units == 0) return {QStringLiteral("1"), 100};
    if (units > 1000) return {QStringLiteral("1000"), 100000};
    return {QString::number(units), units * 100};
}

ByteField normaliseByteField(const QString& decimalText) {
    const int value = std::min(fieldValue(decimalText), kMaxByteField);
    const QString decText = value < fieldValue(decimalText) ? QString::number(kMaxByteField) : decimalText;
    QString hexText;
    hexText += QLatin1Char(hexDigitChar(unsigned(value) >> 4));
    hexText += QLatin1Char(hexDigitChar(unsigned(value)));
    return {value, decText, hexText};
}

std::uint8_t applyByteField(QLineEdit& decimal, QLineEdit& hex) {
    const ByteField field = normaliseByteField(decimal.text());
    // Raises this handler once more; that run finds 255 and writes nothing
    // back, so there is no further recursion.
    if (field.decText != decimal.text()) decimal.setText(field.decText);
    // The hex field is disabled and display only; a disabled line edit
    // repaints its new text by itself.
    hex.setText(field.hexText);
    return static_cast<std::uint8_t>(field.value);
}

}  // namespace quillon
