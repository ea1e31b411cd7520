#pragma once
// The rules of the numeric fields whose handlers rewrite their own text: the
// resend period (units of 100 ms) and the byte fields.
#include <QString>

#include <cstdint>

class QLineEdit;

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

// The byte fields: a decimal field with a hex field beside it that shows the
// same value, the multi-machine address (1040, 1041) and the custom appended
// byte (1016, 1044 of the append-bytes dialog). A value above 255 is held at
// 255 and the decimal field is rewritten to say so.
constexpr int kMaxByteField = 255;
struct ByteField {
    int value;        // 0 to 255
    QString decText;  // what the decimal field is to hold
    QString hexText;  // two upper-case hex digits, high nibble first ("0A")
};
ByteField normaliseByteField(const QString& decimalText);

// Both fields' change handler: normalises `decimal`, writes `hex` and
// returns the byte.
std::uint8_t applyByteField(QLineEdit& decimal, QLineEdit& hex);

}  // namespace quillon
