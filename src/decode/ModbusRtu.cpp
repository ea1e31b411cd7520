/*
 * Checks a frame's CRC, then turns its function and data into one line of text. readModbusRtu
 * words exceptions and unnamed functions itself; for the others it runs readAs once per role, and
 * the role the caller knows and the shapes that fit decide which text is kept. readAs answers
 * nothing when a length or count contradicts the role. The byte readers at and word check no
 * bounds, so the length has to be tested before they are used.
 */
#include "ModbusRtu.h"

#include "text/Checksum.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace quillon {
namespace {

// The cast keeps 0xFF at 255 instead of -1 where char is signed; word relies on that when it joins
// two bytes.
std::uint8_t at(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }
// High byte first: 02 2B gives 0x022B, which is 555.
unsigned word(std::string_view b, std::size_t i) { return (at(b, i) << 8) | at(b, i + 1); }

const char* functionName(std::uint8_t function) {
    switch (function) {
    case 0x01: return "读线圈";
    case 0x02: return "读离散输入";
    case 0x03: return "读保持寄存器";
    case 0x04: return "读输入寄存器";
    case 0x05: return "写单个线圈";
    case 0x06: return "写单个寄存器";
    case 0x0F: return "写多个线圈";
    case 0x10: return "写多个寄存器";
    default: return nullptr;
    }
}

const char* exceptionName(std::uint8_t code) {
    switch (code) {
    case 0x01: return "非法功能";
    case 0x02: return "非法数据地址";
    case 0x03: return "非法数据值";
    case 0x04: return "从站设备故障";
    default: return nullptr;
    }
}

// "0B".
std::string hex2(unsigned v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v & 0xFFu);
    return text;
}

// "XX XX XX".
std::string hexBytes(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ' ';
        out += hex2(at(bytes, i));
    }
    return out;
}

// "006B (107)".
std::string value(unsigned v) {
    char text[24];
    std::snprintf(text, sizeof text, "%04X (%u)", v, v);
    return text;
}

// "022B (555), 0000 (0)".
std::string registers(std::string_view bytes) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (i) out += ", ";
        out += value(word(bytes, i));
    }
    return out;
}

// The reading of the frame's PDU (function and data, without address and
// CRC) in one role, or nothing when the PDU does not have that role's shape.
std::optional<std::string> readAs(ModbusRole role, std::uint8_t function, std::string_view data) {
    const std::size_t n = data.size();
    const bool request = role == ModbusRole::Request;
    switch (function) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04: {
        // Bits for functions 01 and 02, registers for 03 and 04; either limit comes to 250 data
        // bytes, which the answer's one-byte count can hold.
        const unsigned most = function <= 0x02 ? 2000 : 125;
        if (request) {
            if (n != 4 || word(data, 2) < 1 || word(data, 2) > most) return std::nullopt;
            return "起始 " + value(word(data, 0)) + ", 数量 " + std::to_string(word(data, 2));
        }
        // The first byte counts those after it: 02 02 2B has n = 3 and a count of 2, so it fits.
        // An answer without values is refused.
        if (n < 2 || at(data, 0) != n - 1) return std::nullopt;
        if (function <= 0x02) return "状态 " + hexBytes(data.substr(1));
        if ((n - 1) % 2 != 0) return std::nullopt;
        return "值 " + registers(data.substr(1));
    }
    case 0x05:
    case 0x06:
        // A write's answer echoes its request.
        if (n != 4) return std::nullopt;
        // The role is not looked at, so four data bytes fit both readings and the caller has to
        // choose.
        return "地址 " + value(word(data, 0)) + ", 值 " + value(word(data, 2));
    case 0x0F:
    case 0x10: {
        if (n < 4) return std::nullopt;
        const unsigned count = word(data, 2);
        const std::string head = "起始 " + value(word(data, 0)) + ", 数量 " + std::to_string(count);
        if (!request) {
            if (n != 4) return std::nullopt;
            return head;
        }
        // Coils are packed eight to a byte and rounded up: 10 coils need (10 + 7) / 8 = 2 bytes,
        // so n must be 7.
        const unsigned bytes = function == 0x0F ? (count + 7) / 8 : count * 2;
        const unsigned most = function == 0x0F ? 1968 : 123;
        // The quantity, the byte count and the real length must all agree; this also guarantees
        // that substr(5) holds just the values.
        if (count < 1 || count > most || n != 5 + bytes || at(data, 4) != bytes) return std::nullopt;
        return head + ", 值 " + (function == 0x0F ? hexBytes(data.substr(5)) : registers(data.substr(5)));
    }
    default: return std::nullopt;
    }
}

}  // namespace

ModbusReading readModbusRtu(std::string_view frame, ModbusRole known) {
    // Address, function and two CRC bytes are the least a frame can have. The test also keeps
    // size() - 2 from wrapping and at(body, 1) in bounds.
    if (frame.size() < 4) return {};
    const std::string_view body = frame.substr(0, frame.size() - 2);
    if (frame.substr(body.size()) != checksumBytes(kChecksumCrc16Modbus, body)) return {};

    ModbusReading reading;
    reading.valid = true;
    const std::uint8_t function = at(body, 1);
    const std::string_view data = body.substr(2);
    std::string text = "从站 " + std::to_string(at(body, 0)) + " ";

    // The high bit marks an exception and the low seven bits name the function asked for: 0x83 is
    // an exception to 0x03. Its role is Answer whatever the caller said.
    if (function & 0x80) {
        const std::uint8_t base = function & 0x7F;
        const char* name = functionName(base);
        text += name ? std::string(name) : "功能 " + hex2(base);
        text += " 异常";
        // An exception carries one code byte; data of another length is shown raw, without a
        // reason.
        if (data.size() == 1) {
            text += " " + hex2(at(data, 0));
            if (const char* reason = exceptionName(at(data, 0))) text += std::string(" ") + reason;
        } else {
            text += " " + hexBytes(data);
        }
        reading.role = ModbusRole::Answer;
        reading.text = std::move(text);
        return reading;
    }

    const char* name = functionName(function);
    if (!name) {
        text += "功能 " + hex2(function);
        if (!data.empty()) text += ": " + hexBytes(data);
        reading.text = std::move(text);
        return reading;
    }
    text += name;

    const auto asRequest = readAs(ModbusRole::Request, function, data);
    const auto asAnswer = readAs(ModbusRole::Answer, function, data);
    // The known role wins only if its shape fits; otherwise the other reading is still tried.
    if (known == ModbusRole::Answer && asAnswer) {
        reading.role = ModbusRole::Answer;
        text += " 应答: " + *asAnswer;
    } else if (asRequest) {
        reading.role = ModbusRole::Request;
        // For function 01 the data 03 00 00 01 fits twice: a request for 1 coil from 0x0300, or an
        // answer of three status bytes.
        reading.ambiguous = known == ModbusRole::Unknown && asAnswer.has_value();
        text += " 请求: " + *asRequest;
        if (reading.ambiguous) text += " (按请求解读, 亦可读作应答)";
    } else if (asAnswer) {
        reading.role = ModbusRole::Answer;
        text += " 应答: " + *asAnswer;
    } else {
        // The CRC was right, so the reading stays valid, but its role stays Unknown.
        text += " (长度不符): " + hexBytes(data);
    }
    reading.text = std::move(text);
    return reading;
}

}  // namespace quillon
