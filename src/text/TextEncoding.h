// The text encodings a user can choose for both areas (the receive area's
// context menu, "编码"): code page 936 (GBK), which the program starts with,
// and UTF-8, which modern firmware prints. The choice decides how received
// bytes are shown and what bytes typed text becomes; it never changes a byte
// that is received, written to the receive file or sent.
#pragma once

#include <cstdint>

namespace quillon {

enum class TextEncoding : std::uint8_t {
    Gbk,
    Utf8,
};

} // namespace quillon
