#pragma once
// The receive area's lines of the conversation: a sent message ("→ " and its
// bytes) and a received frame (its bytes in hex), each followed, when frames
// are checked, by the checksum verdict and the Modbus RTU meaning. The texts
// are in the area's encoding, as every append is; the line break that ends
// the line is added, the one that may be needed before it is not (it depends
// on the area's line state: see appendLineAndCopy in RecvAppendCopy.h).
//
// Any thread; no state.
#include "TextEncoding.h"
#include "decode/ModbusRtu.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

struct LineChecks {
    // -1 for none, else a ChecksumKind.
    std::int32_t check = -1;
    bool modbus = false;
    // Which way the frame went, when that is known.
    ModbusRole role = ModbusRole::Unknown;
};

// UTF-8 text in the area's encoding (a character the encoding lacks does not
// occur in the program's own texts).
std::string inAreaEncoding(std::string_view utf8, TextEncoding encoding);

// "→ 01 03 00 00 00 01 84 0A" (hex display) or "→ text" (text display,
// its closing line breaks left out: the line's own break ends it). `wire` is
// the message as it went out; `checked` the part the checks cover (without
// the multi-machine address byte).
std::string sentLine(std::string_view wire, std::string_view checked, bool hex, TextEncoding encoding,
                     const LineChecks& checks);

// "01 03 02 00 2A 38 4E  校验正确  从站 1 ..."; a frame cut at the length
// limit says so.
std::string frameLine(std::string_view frame, bool cut, TextEncoding encoding, const LineChecks& checks);

}  // namespace quillon
