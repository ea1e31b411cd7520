#include "FieldRules.h"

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

QString addressHexText(int address) {
    return QStringLiteral("%1").arg(address & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
}

}  // namespace quillon
