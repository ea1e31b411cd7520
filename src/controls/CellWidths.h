// How many character cells each UTF-16 unit takes in the receive view. The
// view lays text out in fixed-width cells so that where a long line breaks is
// arithmetic over the text, never a text layout. A character takes one cell
// per byte it has in code page 936, as in the fixed-pitch fonts of the
// platform the devices' tables were written for, so that columns line up by
// bytes whatever the glyph's own width:
//  - CR and LF take none (they end rows);
//  - every ASCII unit takes one (control characters are drawn as a box), so
//    ASCII text can be wrapped without looking at it;
//  - a double-byte character takes two, Latin-1 ones included (° § · × are
//    double-byte in code page 936), and a single-byte one (the euro sign of
//    byte 80) one;
//  - a character the code page has no bytes for takes one, as the one "?"
//    it would be sent as: U+FFFD, which stands for one byte that did not
//    decode, among them, and a raw-byte character (a byte that UTF-8 did not
//    decode, drawn as the byte in a box); but a wide one (Hangul, the CJK
//    ideographs and forms beyond the code page), which UTF-8 brings, takes
//    two, as its glyph does;
//  - a high surrogate takes two and its low surrogate none.
// Widths are looked up once per character and kept in a table.
#pragma once

#include <array>
#include <cstdint>

namespace quillon {

class CellWidths {
public:
    int cells(char16_t c) const
    {
        const std::uint8_t known = m_table[c];
        return known ? known - 1 : lookUp(c);
    }

private:
    int lookUp(char16_t c) const;

    // cells + 1 per unit; 0 while not looked up yet.
    mutable std::array<std::uint8_t, 0x10000> m_table{};
};

} // namespace quillon
