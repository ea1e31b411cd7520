#pragma once
// The verdict on a frame's checksum ("帧设置..." list 1403): whether its last
// bytes are the checksum of the bytes before them, with the algorithms and
// byte orders that the append-bytes dialog appends (text/Checksum.h), so a
// frame Quillon sends checks right when it comes back.
//
// Any thread; no state.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The list's items: 无, then the append dialog's algorithms in its order.
inline constexpr std::int32_t kFrameCheckNone = -1;

enum class CheckResult { None, Right, Wrong, TooShort };

struct CheckVerdict {
    CheckResult result = CheckResult::None;
    // The checksum bytes the frame should end with, as they go on the wire.
    std::string expected;
};

// `kind` is a ChecksumKind, or kFrameCheckNone (or any value outside the
// list) for no check. A frame that is not longer than its checksum is too
// short to carry one.
CheckVerdict checkFrame(std::int32_t kind, std::string_view frame);

// What the frame's line ends with: "  校验正确", "  校验错误 (应为 XX XX)",
// "  校验错误 (帧过短)", or nothing without a check. UTF-8.
std::string verdictText(const CheckVerdict& verdict);

}  // namespace quillon
