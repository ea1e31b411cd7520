#include "ConversationLines.h"

#include "Cp936.h"
#include "HexText.h"
#include "RecvText.h"
#include "decode/FrameCheck.h"

namespace quillon {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

std::string hexLine(std::string_view bytes) {
    std::string text = toHexText(bytes);
    if (!text.empty()) text.pop_back();
    return text;
}

// The verdict and the meaning, in UTF-8.
std::string checkTexts(std::string_view frame, const LineChecks& checks) {
    std::string text = verdictText(checkFrame(checks.check, frame));
    if (checks.modbus) {
        const ModbusReading reading = readModbusRtu(frame, checks.role);
        if (reading.valid) text += "  " + reading.text;
    }
    return text;
}

}  // namespace

std::string inAreaEncoding(std::string_view utf8, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8) return std::string(utf8);
    return encodeCp936(decodeRecvText(utf8, TextEncoding::Utf8));
}

std::string sentLine(std::string_view wire, std::string_view checked, bool hex, TextEncoding encoding,
                     const LineChecks& checks) {
    std::string line = inAreaEncoding("→ ", encoding);
    if (hex) {
        line += hexLine(wire);
    } else {
        LeadCarry carry;
        std::string text = renderRecvText(carry, wire, encoding);
        // A character cut at the message's end is shown as it stands: the
        // area shows a byte it cannot decode as that byte.
        text.append(reinterpret_cast<const char*>(carry.held.data()), carry.heldCount);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        line += text;
    }
    line += inAreaEncoding(checkTexts(checked, checks), encoding);
    line += kLineEnd;
    return line;
}

std::string frameLine(std::string_view frame, bool cut, TextEncoding encoding, const LineChecks& checks) {
    std::string line = hexLine(frame);
    if (cut) line += inAreaEncoding("  (超过 4096 字节, 截断)", encoding);
    line += inAreaEncoding(checkTexts(frame, checks), encoding);
    line += kLineEnd;
    return line;
}

}  // namespace quillon
