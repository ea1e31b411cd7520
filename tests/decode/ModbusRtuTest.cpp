// The Modbus RTU reading from a table of frames: the request and answer
// examples of the Modbus application protocol's function descriptions (its
// PDUs, here behind slave address 17 with their CRC), its exception example,
// a frame whose CRC is wrong, and frames that fit both readings. Two frames
// carry their CRC as published, so the table does not only check the CRC
// against itself.
#include "ModbusRtu.h"

#include "text/Checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

// Slave 17 and the PDU, with the CRC appended low byte first.
std::string rtu(std::string pdu, unsigned char slave = 0x11) {
    std::string frame = std::string(1, static_cast<char>(slave)) + pdu;
    return frame + checksumBytes(kChecksumCrc16Modbus, frame);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out.push_back(static_cast<char>(v));
    return out;
}

struct Case {
    const char* name;
    std::string frame;
    ModbusRole known;
    bool valid;
    ModbusRole role;
    bool ambiguous;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class ModbusTable : public ::testing::TestWithParam<Case> {};

TEST_P(ModbusTable, ReadsTheFrame) {
    const Case& c = GetParam();
    const ModbusReading reading = readModbusRtu(c.frame, c.known);
    EXPECT_EQ(reading.valid, c.valid);
    EXPECT_EQ(reading.role, c.role);
    EXPECT_EQ(reading.ambiguous, c.ambiguous);
    EXPECT_EQ(reading.text, c.text);
}

using R = ModbusRole;

INSTANTIATE_TEST_SUITE_P(Examples, ModbusTable, ::testing::Values(
    // Read coils: 19 from 0x13; the answer's three status bytes. Its
    // request reading would ask for 0x6B05 coils, more than 2000.
    Case{"ReadCoilsRequest", rtu(bytes({0x01, 0x00, 0x13, 0x00, 0x13})), R::Unknown, true, R::Request, false,
         "从站 17 读线圈 请求: 起始 0013 (19), 数量 19"},
    Case{"ReadCoilsAnswer", rtu(bytes({0x01, 0x03, 0xCD, 0x6B, 0x05})), R::Unknown, true, R::Answer, false,
         "从站 17 读线圈 应答: 状态 CD 6B 05"},
    Case{"ReadDiscreteInputsRequest", rtu(bytes({0x02, 0x00, 0xC4, 0x00, 0x16})), R::Unknown, true, R::Request, false,
         "从站 17 读离散输入 请求: 起始 00C4 (196), 数量 22"},
    Case{"ReadDiscreteInputsAnswer", rtu(bytes({0x02, 0x03, 0xAC, 0xDB, 0x35})), R::Unknown, true, R::Answer, false,
         "从站 17 读离散输入 应答: 状态 AC DB 35"},
    // Published with its CRC: 76 87.
    Case{"ReadHoldingRegistersRequest", bytes({0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x87}), R::Unknown, true,
         R::Request, false, "从站 17 读保持寄存器 请求: 起始 006B (107), 数量 3"},
    Case{"ReadHoldingRegistersAnswer", rtu(bytes({0x03, 0x06, 0x02, 0x2B, 0x00, 0x00, 0x00, 0x64})), R::Unknown, true,
         R::Answer, false, "从站 17 读保持寄存器 应答: 值 022B (555), 0000 (0), 0064 (100)"},
    Case{"ReadInputRegistersRequest", rtu(bytes({0x04, 0x00, 0x08, 0x00, 0x01})), R::Unknown, true, R::Request, false,
         "从站 17 读输入寄存器 请求: 起始 0008 (8), 数量 1"},
    Case{"ReadInputRegistersAnswer", rtu(bytes({0x04, 0x02, 0x00, 0x0A})), R::Unknown, true, R::Answer, false,
         "从站 17 读输入寄存器 应答: 值 000A (10)"},
    // Writes of one item are echoed: without a direction both readings fit.
    Case{"WriteSingleCoilUnknownDirection", rtu(bytes({0x05, 0x00, 0xAC, 0xFF, 0x00})), R::Unknown, true, R::Request,
         true, "从站 17 写单个线圈 请求: 地址 00AC (172), 值 FF00 (65280) (按请求解读, 亦可读作应答)"},
    Case{"WriteSingleCoilEchoReceived", rtu(bytes({0x05, 0x00, 0xAC, 0xFF, 0x00})), R::Answer, true, R::Answer, false,
         "从站 17 写单个线圈 应答: 地址 00AC (172), 值 FF00 (65280)"},
    Case{"WriteSingleRegisterSent", rtu(bytes({0x06, 0x00, 0x01, 0x00, 0x03})), R::Request, true, R::Request, false,
         "从站 17 写单个寄存器 请求: 地址 0001 (1), 值 0003 (3)"},
    Case{"WriteMultipleCoilsRequest", rtu(bytes({0x0F, 0x00, 0x13, 0x00, 0x0A, 0x02, 0xCD, 0x01})), R::Unknown, true,
         R::Request, false, "从站 17 写多个线圈 请求: 起始 0013 (19), 数量 10, 值 CD 01"},
    Case{"WriteMultipleCoilsAnswer", rtu(bytes({0x0F, 0x00, 0x13, 0x00, 0x0A})), R::Unknown, true, R::Answer, false,
         "从站 17 写多个线圈 应答: 起始 0013 (19), 数量 10"},
    Case{"WriteMultipleRegistersRequest",
         rtu(bytes({0x10, 0x00, 0x01, 0x00, 0x02, 0x04, 0x00, 0x0A, 0x01, 0x02})), R::Unknown, true, R::Request, false,
         "从站 17 写多个寄存器 请求: 起始 0001 (1), 数量 2, 值 000A (10), 0102 (258)"},
    Case{"WriteMultipleRegistersAnswer", rtu(bytes({0x10, 0x00, 0x01, 0x00, 0x02})), R::Unknown, true, R::Answer,
         false, "从站 17 写多个寄存器 应答: 起始 0001 (1), 数量 2"},
    // The exception example: read coils at 0x04A1 answered with 81 02.
    Case{"ExceptionIllegalAddress", rtu(bytes({0x81, 0x02})), R::Unknown, true, R::Answer, false,
         "从站 17 读线圈 异常 02 非法数据地址"},
    Case{"ExceptionIllegalFunction", rtu(bytes({0x83, 0x01})), R::Request, true, R::Answer, false,
         "从站 17 读保持寄存器 异常 01 非法功能"},
    Case{"ExceptionIllegalValue", rtu(bytes({0x90, 0x03})), R::Unknown, true, R::Answer, false,
         "从站 17 写多个寄存器 异常 03 非法数据值"},
    Case{"ExceptionDeviceFailure", rtu(bytes({0x84, 0x04})), R::Unknown, true, R::Answer, false,
         "从站 17 读输入寄存器 异常 04 从站设备故障"},
    Case{"ExceptionOtherCode", rtu(bytes({0x86, 0x0B})), R::Unknown, true, R::Answer, false,
         "从站 17 写单个寄存器 异常 0B"},
    Case{"OtherFunctionByNumber", rtu(bytes({0x2B, 0x0E, 0x01, 0x00})), R::Unknown, true, R::Unknown, false,
         "从站 17 功能 2B: 0E 01 00"},
    // Published with its CRC: 84 0A.
    Case{"ReadOneRegisterAtZero", bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A}), R::Unknown, true,
         R::Request, false, "从站 1 读保持寄存器 请求: 起始 0000 (0), 数量 1"},
    // Three status bytes whose first two read as a start and the last two
    // as a count of 5: both readings fit, the request's wins and says so.
    Case{"AmbiguousReadRequestWins", rtu(bytes({0x02, 0x03, 0x00, 0x00, 0x05}), 1), R::Unknown, true, R::Request, true,
         "从站 1 读离散输入 请求: 起始 0300 (768), 数量 5 (按请求解读, 亦可读作应答)"},
    Case{"AmbiguousKnownAsAnswer", rtu(bytes({0x02, 0x03, 0x00, 0x00, 0x05}), 1), R::Answer, true, R::Answer, false,
         "从站 1 读离散输入 应答: 状态 00 00 05"},
    // A reading the direction does not fit gives way to the one that fits.
    Case{"SentAnswerStillReadsAsAnswer", rtu(bytes({0x03, 0x02, 0x00, 0x2A})), R::Request, true, R::Answer, false,
         "从站 17 读保持寄存器 应答: 值 002A (42)"},
    Case{"LengthFitsNeither", rtu(bytes({0x03, 0x00, 0x6B})), R::Unknown, true, R::Unknown, false,
         "从站 17 读保持寄存器 (长度不符): 00 6B"},
    Case{"OddRegisterBytes", rtu(bytes({0x03, 0x03, 0x00, 0x2A, 0x01})), R::Unknown, true, R::Unknown, false,
         "从站 17 读保持寄存器 (长度不符): 03 00 2A 01"},
    // A CRC one bit off, the published CRC's bytes swapped, too short.
    Case{"BadCrc", bytes({0x11, 0x03, 0x00, 0x6B, 0x00, 0x03, 0x76, 0x86}), R::Unknown, false, R::Unknown, false, ""},
    Case{"CrcBytesSwapped", bytes({0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x0A, 0x84}), R::Unknown, false, R::Unknown,
         false, ""},
    Case{"TooShort", bytes({0x01, 0x81, 0x90}), R::Unknown, false, R::Unknown, false, ""}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace quillon
