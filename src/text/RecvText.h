// Text rendering of received bytes for the receive area and the receive file,
// and the receive area's decoding of what was rendered.
#pragma once

#include "TextEncoding.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// What one read leaves for the next. The receive worker keeps it; opening
// the port clears it (LinkState::m_bDbcsPending), so nothing crosses from
// one opening to the next.
struct LeadCarry {
    // The byte after the last one rendered is a trail byte: the last one
    // was in a lead position and from 0x80 up.
    bool afterLead = false;
    // Rendered bytes held back and put in front of the next read, so that a
    // character is never split between two appends: the start of a
    // character the read ended inside.
    std::array<std::uint8_t, 3> held{};
    std::uint8_t heldCount = 0;

    bool pending() const { return afterLead || heldCount > 0; }
    // The carried lead byte: the first byte held back.
    std::uint8_t lead() const { return held[0]; }
};

// Renders one read as text in the chosen encoding, byte for byte:
//  - 0x00-0x1F other than CR and LF, and 0x7F, become 0x08 (shown as a box
//    rather than acting on the view); CR and LF pass alone, untranslated.
//  - Every byte from 0x80 up is taken as a lead byte, valid for the code page
//    or not, and the byte after it as its trail byte, whatever its value.
//  - A zero byte in a trail position also becomes 0x08, and the text goes
//    on: 81 00 41 renders as 81 08 41.
// These rules are code page 936's and apply whatever the encoding, so the
// bytes rendered, and with them the receive file, do not depend on the
// choice: only where the text breaks between appends does. A read is never
// cut inside a character: code page 936 holds back a lead byte that ends the
// read; UTF-8 holds back the start of a sequence the read ended inside (one
// to three bytes, Utf8.h). What is held back goes in front of the next read,
// whatever the encoding is by then.
// An empty read leaves `carry` as it is and renders nothing. The result never
// contains a zero byte; it is appended to the receive area and written
// unchanged to the receive file.
std::string renderRecvText(LeadCarry& carry, std::string_view bytesRead,
                           TextEncoding encoding = TextEncoding::Gbk);

// The receive area's text for rendered text (renderRecvText's, or any text
// that bytes of the receive worker were turned into: hex byte text, line
// breaks, time stamps), as UTF-16:
//  - code page 936: a byte it does not decode, alone or as a lead byte
//    before a byte that is no trail byte, is U+FFFD, and only that byte is
//    skipped;
//  - UTF-8: a byte that starts no character (Utf8.h) is its raw-byte
//    character (AreaBytes.h), which the area draws as the byte in a box, and
//    only that byte is skipped; so are the bytes of a character the area
//    would take for a raw byte.
// Either way the CR, LF or ASCII character after such a byte is never lost.
// The text never ends inside a character (renderRecvText holds such an end
// back), so each text is decoded on its own. Any thread.
std::u16string decodeRecvText(std::string_view text, TextEncoding encoding);

} // namespace quillon
