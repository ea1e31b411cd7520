// The checksums a message can carry at its end (the append-bytes dialog's
// kind "CRC校验"), computed over the message's own bytes. Each algorithm is
// the catalogued one of its name, so a device's firmware or another tool
// computes the same value:
//
// | kind              | width | polynomial | init | reflected | xor out | on the wire    |
// |-------------------|-------|------------|------|-----------|---------|----------------|
// | CRC-16/MODBUS     | 16    | 8005       | FFFF | in and out| 0000    | low byte first |
// | CRC-16/CCITT-FALSE| 16    | 1021       | FFFF | no        | 0000    | high byte first|
// | CRC-8 (SMBus)     | 8     | 07         | 00   | no        | 00      | one byte       |
// | sum, 8 bits       | 8     | the bytes added, modulo 256          | one byte       |
// | XOR, 8 bits       | 8     | the bytes combined by exclusive or    | one byte       |
//
// The byte order on the wire is each protocol's own: Modbus RTU sends its CRC
// low byte first, the CCITT family's users (XMODEM-like frames) high byte
// first.
//
// Any thread; no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// In the order of the append-bytes dialog's list "算法", whose item index
// the kind is.
enum ChecksumKind : std::int32_t {
    kChecksumCrc16Modbus = 0,
    kChecksumCrc16CcittFalse = 1,
    kChecksumCrc8 = 2,
    kChecksumSum8 = 3,
    kChecksumXor8 = 4,
};

inline constexpr std::int32_t kChecksumKinds = 5;

std::uint16_t crc16Modbus(std::string_view bytes);
std::uint16_t crc16CcittFalse(std::string_view bytes);
std::uint8_t crc8(std::string_view bytes);
std::uint8_t sum8(std::string_view bytes);
std::uint8_t xor8(std::string_view bytes);

// The bytes that follow `message` for `kind`, in the order they go out; none
// for a kind outside the list.
std::string checksumBytes(std::int32_t kind, std::string_view message);

}  // namespace quillon
