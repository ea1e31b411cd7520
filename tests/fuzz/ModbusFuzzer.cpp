// The Modbus RTU reading and the checksum verdicts over any frame: a frame
// has a meaning exactly when its CRC-16/MODBUS verdict is right, the
// meaning names its slave, and an ambiguous reading is a request read
// without a known direction.
#include "FrameCheck.h"
#include "FuzzCheck.h"
#include "ModbusRtu.h"
#include "text/Checksum.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace quillon;
    const std::string frame(reinterpret_cast<const char*>(data), size);
    const bool crcRight = checkFrame(kChecksumCrc16Modbus, frame).result == CheckResult::Right;
    for (const ModbusRole known : {ModbusRole::Unknown, ModbusRole::Request, ModbusRole::Answer}) {
        const ModbusReading reading = readModbusRtu(frame, known);
        FUZZ_CHECK(reading.valid == (crcRight && size >= 4));
        FUZZ_CHECK(reading.valid == !reading.text.empty());
        if (reading.valid)
            FUZZ_CHECK(reading.text.rfind("从站 " + std::to_string(data[0]) + " ", 0) == 0);
        FUZZ_CHECK(!reading.ambiguous || (known == ModbusRole::Unknown && reading.role == ModbusRole::Request));
    }
    // With the CRC appended, every input reads as a frame.
    const std::string sealed = frame + checksumBytes(kChecksumCrc16Modbus, frame);
    FUZZ_CHECK(readModbusRtu(sealed).valid == (sealed.size() >= 4));
    for (std::int32_t kind = -1; kind <= kChecksumKinds; ++kind) {
        const CheckVerdict verdict = checkFrame(kind, frame);
        FUZZ_CHECK((verdict.result == CheckResult::None) == (kind < 0 || kind >= kChecksumKinds));
        FUZZ_CHECK(verdictText(verdict).empty() == (verdict.result == CheckResult::None));
    }
    return 0;
}
