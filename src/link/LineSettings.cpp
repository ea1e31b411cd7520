#include "LineSettings.h"

#include <cerrno>
#include <limits>

namespace quillon {

int checkLineSettings(const LineSettings& s) {
    if (s.baudRate == 0) return EINVAL;
    if (s.byteSize < 5 || s.byteSize > 8) return EINVAL;
    if (s.parity > kParitySpace) return EINVAL;
    if (s.stopBits > kStopTwo) return EINVAL;
    if (s.stopBits == kStopOneAndHalf && s.byteSize != 5) return EINVAL;
    if (s.stopBits == kStopTwo && s.byteSize == 5) return EINVAL;
    return 0;
}

double bitsPerByte(const LineSettings& s) {
    const double stop = s.stopBits == kStopTwo ? 2.0 : s.stopBits == kStopOneAndHalf ? 1.5 : 1.0;
    return 1.0 + s.byteSize + (s.parity != kParityNone ? 1.0 : 0.0) + stop;
}

std::uint32_t baudFromText(std::string_view text) {
    // Digits past what fits in 32 bits saturate instead of wrapping: a wrapped
    // value could land on a rate the driver accepts and open the line at a
    // speed the user never typed.
    std::uint64_t value = 0;
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > kMax) return static_cast<std::uint32_t>(kMax);
    }
    return static_cast<std::uint32_t>(value);
}

std::uint8_t parityFromIndex(int index, std::uint8_t current) {
    if (index < kParityNone || index > kParitySpace) return current;
    return static_cast<std::uint8_t>(index);
}

std::uint8_t byteSizeFromIndex(int index) {
    return static_cast<std::uint8_t>(index + 4);
}

std::uint8_t stopBitsFromIndex(int index, std::uint8_t current) {
    if (index < kStopOne || index > kStopTwo) return current;
    return static_cast<std::uint8_t>(index);
}

}  // namespace quillon
