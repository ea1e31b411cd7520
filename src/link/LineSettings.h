#pragma once
// The four line settings the user picks in the port group, with the encodings
// the window's members use: parity 0 none, 1 odd, 2 even, 3 mark, 4 space;
// stop bits 0 one, 1 one and a half, 2 two; data bits 4 to 8.
#include <cstdint>
#include <string_view>

namespace quillon {

enum : std::uint8_t { kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4 };
enum : std::uint8_t { kStopOne = 0, kStopOneAndHalf = 1, kStopTwo = 2 };

struct LineSettings {
    std::uint32_t baudRate = 115200;
    std::uint8_t byteSize = 8;
    std::uint8_t parity = kParityNone;
    std::uint8_t stopBits = kStopOne;
    bool operator==(const LineSettings&) const = default;
};

// 0 for settings a line can carry, else EINVAL: baud 0 (on Linux B0 means
// "hang up"), data bits other than 5 to 8, parity above space, stop bits
// above two, 1.5 stop bits with 6 to 8 data bits, 2 stop bits with 5 data
// bits. The last two follow the rules of the UARTs that take 1.5 stop bits at
// all: CSTOPB means 1.5 stop bits with 5 data bits and 2 otherwise. A
// network port's server takes the same rules.
int checkLineSettings(const LineSettings& settings);

// Bits on the line for each byte: start bit, data bits, parity bit, stop bits.
double bitsPerByte(const LineSettings& settings);

// The number a baud text begins with, in decimal; 0 when it begins with no digit.
std::uint32_t baudFromText(std::string_view text);

// Selections of the port group mapped to the members. An index outside the
// list keeps the current value, as the handlers do.
std::uint8_t parityFromIndex(int index, std::uint8_t current);
std::uint8_t byteSizeFromIndex(int index);
std::uint8_t stopBitsFromIndex(int index, std::uint8_t current);

}  // namespace quillon
