#pragma once
// The meaning of a Modbus RTU frame ("解析 Modbus RTU"), in short Chinese:
// slave address, function by its standard name, start address and count of
// a request, values of an answer (registers in hex and decimal), or an
// exception with its code and standard name.
//
// Only a frame whose CRC-16/MODBUS (its last two bytes, low byte first) is
// right has a meaning. RTU frames carry no direction: a read request and a
// read answer of three data bytes, and a write and its echo, have the same
// shape. The role the caller knows (which way the frame went) is tried
// first; without one, the frame is read by its function and length, the
// quantities the protocol allows included, and when both readings fit the
// request's wins and the text says so.
//
// Any thread; no state.
#include <string>
#include <string_view>

namespace quillon {

enum class ModbusRole { Unknown, Request, Answer };

struct ModbusReading {
    // False when the frame is shorter than 4 bytes or its CRC is wrong.
    bool valid = false;
    // The reading taken; Unknown for a function whose shape is not known.
    ModbusRole role = ModbusRole::Unknown;
    // Both readings fit and nothing said which way the frame went.
    bool ambiguous = false;
    // UTF-8; empty when not valid.
    std::string text;
};

ModbusReading readModbusRtu(std::string_view frame, ModbusRole known = ModbusRole::Unknown);

}  // namespace quillon
