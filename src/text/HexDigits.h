// The hex digits of every place that shows or takes bytes as hex: the hex
// byte text (receive area, send area, conversions), the send area's typing
// and pasting, and the byte fields that show a value in hex.
//
// Writing always gives upper case. Reading hex byte text takes only "0"-"9"
// and "A"-"F": a lower-case letter there is no digit and leaves its half of
// the byte as it was. Typing and pasting take both cases and write upper case.
#pragma once

#include <cstdint>

namespace quillon {

// The digit that writes the low four bits of `value`.
constexpr char hexDigitChar(unsigned value)
{
    return "0123456789ABCDEF"[value & 0x0F];
}

// The value of a digit of hex byte text, or -1 for any other character.
constexpr int hexTextDigitValue(char32_t c)
{
    if (c >= U'0' && c <= U'9')
        return int(c - U'0');
    if (c >= U'A' && c <= U'F')
        return int(c - U'A') + 10;
    return -1;
}

// The value of a hex digit of either case, or -1 for any other character.
constexpr int hexDigitValue(char32_t c)
{
    if (c >= U'a' && c <= U'f')
        return int(c - U'a') + 10;
    return hexTextDigitValue(c);
}

constexpr bool isHexDigit(char32_t c)
{
    return hexDigitValue(c) >= 0;
}

// The characters a field that takes a byte in hex lets the user type.
inline constexpr char kHexDigitChars[] = "0123456789abcdefABCDEF";

} // namespace quillon
