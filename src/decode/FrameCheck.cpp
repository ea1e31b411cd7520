/*
 * Splits a frame into body and trailing checksum, recomputes the checksum over the body and
 * compares the two; the verdict then becomes the text closing the frame's line.
 */
#include "FrameCheck.h"

#include "text/Checksum.h"
#include "text/HexText.h"

namespace quillon {
namespace {

// "XX XX": hex byte text without its closing blank.
std::string spacedHex(std::string_view bytes) {
    std::string text = toHexText(bytes);
    if (!text.empty()) text.pop_back();
    return text;
}

}  // namespace

CheckVerdict checkFrame(std::int32_t kind, std::string_view frame) {
    if (kind < 0 || kind >= kChecksumKinds) return {};
    // The checksum of no bytes is taken only for its length: with a 2-byte checksum, a 6-byte
    // frame has a 4-byte body.
    const std::size_t width = checksumBytes(kind, {}).size();
    if (frame.size() <= width) return {CheckResult::TooShort, {}};
    const std::string_view body = frame.substr(0, frame.size() - width);
    std::string expected = checksumBytes(kind, body);
    const bool right = frame.substr(body.size()) == expected;
    return {right ? CheckResult::Right : CheckResult::Wrong, std::move(expected)};
}

std::string verdictText(const CheckVerdict& verdict) {
    switch (verdict.result) {
    case CheckResult::Right: return "  校验正确";
    case CheckResult::Wrong: return "  校验错误 (应为 " + spacedHex(verdict.expected) + ")";
    case CheckResult::TooShort: return "  校验错误 (帧过短)";
    case CheckResult::None: break;
    }
    return {};
}

}  // namespace quillon
