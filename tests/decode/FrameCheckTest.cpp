// Checksum verdicts from the catalogue's check string "123456789" with each
// algorithm's check value appended in its protocol's byte order, the same
// frames with one bit wrong, and the edges: a frame no longer than its
// checksum, no check chosen.
#include "FrameCheck.h"

#include "text/Checksum.h"

#include <gtest/gtest.h>

#include <string>

namespace quillon {
namespace {

struct Case {
    const char* name;
    std::int32_t kind;
    std::string frame;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class Verdict : public ::testing::TestWithParam<Case> {};

TEST_P(Verdict, EndsTheFramesLine) {
    EXPECT_EQ(verdictText(checkFrame(GetParam().kind, GetParam().frame)), GetParam().text);
}

const std::string kCheck = "123456789";

INSTANTIATE_TEST_SUITE_P(Table, Verdict, ::testing::Values(
    Case{"Crc16ModbusRight", kChecksumCrc16Modbus, kCheck + "\x37\x4B", "  校验正确"},
    Case{"Crc16ModbusSwappedIsWrong", kChecksumCrc16Modbus, kCheck + "\x4B\x37", "  校验错误 (应为 37 4B)"},
    Case{"Crc16CcittFalseRight", kChecksumCrc16CcittFalse, kCheck + "\x29\xB1", "  校验正确"},
    Case{"Crc16CcittFalseWrong", kChecksumCrc16CcittFalse, "023456789\x29\xB1", "  校验错误 (应为 C2 92)"},
    Case{"Crc8Right", kChecksumCrc8, kCheck + "\xF4", "  校验正确"},
    Case{"Crc8Wrong", kChecksumCrc8, kCheck + "\xF5", "  校验错误 (应为 F4)"},
    Case{"Sum8Right", kChecksumSum8, kCheck + "\xDD", "  校验正确"},
    Case{"Sum8Wrong", kChecksumSum8, kCheck + std::string(1, '\0'), "  校验错误 (应为 DD)"},
    Case{"Xor8Right", kChecksumXor8, kCheck + "\x31", "  校验正确"},
    Case{"Xor8Wrong", kChecksumXor8, kCheck + "\x30", "  校验错误 (应为 31)"},
    Case{"ModbusReadRequest", kChecksumCrc16Modbus, std::string("\x01\x03\x00\x00\x00\x01\x84\x0A", 8), "  校验正确"},
    // A frame no longer than its checksum has nothing for it to cover.
    Case{"OnlyTheChecksum", kChecksumSum8, std::string(1, '\0'), "  校验错误 (帧过短)"},
    Case{"TooShortForSixteenBits", kChecksumCrc16Modbus, "\xFF", "  校验错误 (帧过短)"},
    Case{"NoCheck", kFrameCheckNone, kCheck, ""},
    Case{"KindOutsideTheList", kChecksumKinds, kCheck, ""}),
    [](const ::testing::TestParamInfo<Case>& row) { return std::string(row.param.name); });

TEST(Verdict, ExpectedIsWhatTheSenderAppends) {
    // One home for the algorithms: the expected bytes are what the
    // append-bytes kind "CRC校验" sends after the same body, for every kind.
    const std::string body = "\x11\x03\x00\x6B\x00\x03";
    for (std::int32_t kind = 0; kind < kChecksumKinds; ++kind) {
        const std::string sent = body + checksumBytes(kind, body);
        EXPECT_EQ(checkFrame(kind, sent).result, CheckResult::Right) << kind;
        std::string damaged = sent;
        damaged[0] ^= 1;
        const CheckVerdict verdict = checkFrame(kind, damaged);
        EXPECT_EQ(verdict.result, CheckResult::Wrong) << kind;
        EXPECT_EQ(verdict.expected, checksumBytes(kind, damaged.substr(0, body.size()))) << kind;
    }
}

}  // namespace
}  // namespace quillon
