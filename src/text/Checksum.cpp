#include "Checksum.h"

namespace quillon {
namespace {

std::uint8_t byteAt(std::string_view bytes, std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); }

}  // namespace

std::uint16_t crc16Modbus(std::string_view bytes) {
    // Reflected: the bits of each byte are taken low bit first, so the
    // register shifts right with the reversed polynomial A001.
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        crc ^= byteAt(bytes, i);
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

std::uint16_t crc16CcittFalse(std::string_view bytes) {
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        crc ^= static_cast<std::uint16_t>(byteAt(bytes, i) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<std::uint16_t>((crc << 1) ^ 0x1021) : static_cast<std::uint16_t>(crc << 1);
    }
    return crc;
}

std::uint8_t crc8(std::string_view bytes) {
    std::uint8_t crc = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        crc ^= byteAt(bytes, i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<std::uint8_t>((crc << 1) ^ 0x07) : static_cast<std::uint8_t>(crc << 1);
    }
    return crc;
}

std::uint8_t sum8(std::string_view bytes) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) sum = static_cast<std::uint8_t>(sum + byteAt(bytes, i));
    return sum;
}

std::uint8_t xor8(std::string_view bytes) {
    std::uint8_t x = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) x ^= byteAt(bytes, i);
    return x;
}

std::string checksumBytes(std::int32_t kind, std::string_view message) {
    const auto one = [](std::uint8_t b) { return std::string(1, static_cast<char>(b)); };
    const auto two = [](std::uint8_t first, std::uint8_t second) {
        return std::string{static_cast<char>(first), static_cast<char>(second)};
    };
    switch (kind) {
    case kChecksumCrc16Modbus: {
        const std::uint16_t crc = crc16Modbus(message);
        return two(static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8));
    }
    case kChecksumCrc16CcittFalse: {
        const std::uint16_t crc = crc16CcittFalse(message);
        return two(static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc));
    }
    case kChecksumCrc8: return one(crc8(message));
    case kChecksumSum8: return one(sum8(message));
    case kChecksumXor8: return one(xor8(message));
    default: return {};
    }
}

}  // namespace quillon
