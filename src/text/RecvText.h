// Text rendering of received bytes for the receive area and the receive file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// The lead byte of a double-byte character that ended the previous read. It
// lives in the link state; opening the port clears `pending`, so a lead byte
// never crosses from one opening to the next.
struct LeadCarry {
    bool pending = false;
    std::uint8_t lead = 0;
};

// Renders one read as code page 936 text, byte for byte:
//  - 0x00-0x1F other than CR and LF, and 0x7F, become 0x08 (shown as a box
//    rather than acting on the view); CR and LF pass alone, untranslated.
//  - Every byte from 0x80 up is taken as a lead byte, valid for the code page
//    or not, and the byte after it as its trail byte, whatever its value, so
//    a double-byte character is never split between two reads: a lead byte
//    that ends the read is held back in `carry` and put in front of the next.
//  - A zero byte in a trail position also becomes 0x08, and the text goes
//    on: 81 00 41 renders as 81 08 41.
// An empty read leaves `carry` as it is and renders nothing. The result never
// contains a zero byte; it is appended to the receive area and written
// unchanged to the receive file.
std::string renderRecvText(LeadCarry& carry, std::string_view bytesRead);

} // namespace quillon
