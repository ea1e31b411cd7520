#pragma once
// The rules of the two numeric fields whose handlers rewrite their own text:
// the resend period (units of 100 ms) and the multi-machine address.
#include <QString>

namespace quillon {

// The decimal value of a digits-only field; an empty field is 0.
int fieldValue(const QString& digits);

// Period field: 0 (also empty) becomes "1", above 1000 becomes "1000",
// otherwise the value without leading zeros; the period is 100 ms a unit.
struct LoopTime {
    QString text;
    int periodMs;
};
LoopTime normaliseLoopTime(const QString& fieldText);

// Address field: values above 255 are held at 255.
constexpr int kMaxAddress = 255;
// Two upper-case hex digits, high nibble first ("0A" for 10).
QString addressHexText(int address);

}  // namespace quillon
