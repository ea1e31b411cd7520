// The checksums a message can carry, as they go out on the wire: every
// algorithm over the catalogue's check string, a Modbus request whose CRC is
// well known, and the edges (no byte, one byte), where an initial value or a
// final XOR that is wrong shows at once.
#include "Checksum.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quillon {
namespace {

// "4B 37" for the bytes 4B 37.
std::string hex(const std::string& bytes) {
    std::string out;
    char digits[4];
    for (const char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        if (!out.empty()) out += ' ';
        out += digits;
    }
    return out;
}

struct Case {
    const char* name;
    std::int32_t kind;
    std::string message;
    const char* wire;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class ChecksumOnTheWire : public ::testing::TestWithParam<Case> {};

TEST_P(ChecksumOnTheWire, FollowsTheMessageInItsProtocolsByteOrder) {
    EXPECT_EQ(hex(checksumBytes(GetParam().kind, GetParam().message)), GetParam().wire);
}

const std::string kCheck = "123456789";
const std::string kModbusRead("\x01\x03\x00\x00\x00\x01", 6);

INSTANTIATE_TEST_SUITE_P(Table, ChecksumOnTheWire, ::testing::Values(
    // The catalogue's check values over "123456789".
    Case{"Crc16ModbusCheckLowByteFirst", kChecksumCrc16Modbus, kCheck, "37 4B"},
    Case{"Crc16CcittFalseCheckHighByteFirst", kChecksumCrc16CcittFalse, kCheck, "29 B1"},
    Case{"Crc8Check", kChecksumCrc8, kCheck, "F4"},
    Case{"Sum8Check", kChecksumSum8, kCheck, "DD"},
    Case{"Xor8Check", kChecksumXor8, kCheck, "31"},
    // Modbus RTU: read one holding register at 0 from unit 1.
    Case{"Crc16ModbusReadOneRegister", kChecksumCrc16Modbus, kModbusRead, "84 0A"},
    Case{"Crc16CcittFalseModbusRead", kChecksumCrc16CcittFalse, kModbusRead, "B5 43"},
    Case{"Crc8ModbusRead", kChecksumCrc8, kModbusRead, "88"},
    Case{"Sum8ModbusRead", kChecksumSum8, kModbusRead, "05"},
    Case{"Xor8ModbusRead", kChecksumXor8, kModbusRead, "03"},
    // No byte: the initial value, as the protocol sends it.
    Case{"Crc16ModbusEmpty", kChecksumCrc16Modbus, "", "FF FF"},
    Case{"Crc16CcittFalseEmpty", kChecksumCrc16CcittFalse, "", "FF FF"},
    Case{"Crc8Empty", kChecksumCrc8, "", "00"},
    Case{"Sum8Empty", kChecksumSum8, "", "00"},
    Case{"Xor8Empty", kChecksumXor8, "", "00"},
    // One byte: the byte order of a 16-bit value shows (7E 80 is 807E low
    // byte first; F1 D1 is F1D1 high byte first).
    Case{"Crc16ModbusOneByte", kChecksumCrc16Modbus, "\x01", "7E 80"},
    Case{"Crc16CcittFalseOneByte", kChecksumCrc16CcittFalse, "\x01", "F1 D1"},
    Case{"Crc8OneByte", kChecksumCrc8, "\x01", "07"},
    Case{"Crc16ModbusOneHighByte", kChecksumCrc16Modbus, "\xFF", "FF 00"},
    Case{"Crc16CcittFalseOneHighByte", kChecksumCrc16CcittFalse, "\xFF", "FF 00"},
    Case{"Crc8OneHighByte", kChecksumCrc8, "\xFF", "F3"},
    // Sums wrap at 256; XOR of a byte with itself is 0.
    Case{"Sum8Wraps", kChecksumSum8, "\xFF\x02", "01"},
    Case{"Xor8Cancels", kChecksumXor8, "AA", "00"},
    // A kind outside the list appends nothing.
    Case{"UnknownKind", 5, kCheck, ""},
    Case{"NegativeKind", -1, kCheck, ""}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(Checksum, SixteenBitValuesMatchTheirWireBytes) {
    // The integer results, for callers that show them: the wire order above
    // is each protocol's choice, not the value's.
    EXPECT_EQ(crc16Modbus(kCheck), 0x4B37);
    EXPECT_EQ(crc16CcittFalse(kCheck), 0x29B1);
    EXPECT_EQ(crc16Modbus(kModbusRead), 0x0A84);
}

}  // namespace
}  // namespace quillon
