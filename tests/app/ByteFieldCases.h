#pragma once
// What a byte field pair shows for what is typed into its decimal field: the
// multi-machine address (1040, 1041) and the custom appended byte (1016,
// 1044) follow the same rule.
#include <ostream>

namespace quillon::test {

struct ByteFieldCase {
    const char* name;
    const char* typed;    // the decimal field's text, typed over what it held
    const char* decimal;  // what the decimal field holds then
    const char* hex;
    int value;
};

inline constexpr ByteFieldCase kByteFieldCases[] = {
    {"Empty", "", "", "00", 0},
    {"Zero", "000", "000", "00", 0},
    {"LeadingZeros", "001", "001", "01", 1},
    {"OneDigit", "7", "7", "07", 7},
    {"Ten", "10", "10", "0A", 10},
    {"TenAsThreeDigits", "010", "010", "0A", 10},
    {"Largest", "255", "255", "FF", 255},
    {"JustAbove", "256", "255", "FF", 255},
    {"ThreeHundred", "300", "255", "FF", 255},
    {"AllNines", "999", "255", "FF", 255},
};

inline std::ostream& operator<<(std::ostream& os, const ByteFieldCase& c) { return os << c.name; }

}  // namespace quillon::test
