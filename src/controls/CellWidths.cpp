#include "CellWidths.h"

#include "Cp936.h"

namespace quillon {

namespace {

// East Asian wide characters of the BMP (Unicode's EastAsianWidth W and F),
// in ranges broad enough for what code page 936 lacks of them.
bool isWide(char16_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF)
        || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF)
        || (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF)
        || (c >= 0xFE10 && c <= 0xFE19) || (c >= 0xFE30 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6);
}

} // namespace

int CellWidths::lookUp(char16_t c) const
{
    int cells = 1;
    if (c == u'\r' || c == u'\n' || (c >= 0xDC00 && c <= 0xDFFF))
        cells = 0;
    else if (c >= 0xD800 && c <= 0xDBFF)
        cells = 2;
    else if (c >= 0x80)
        cells = cp936Width(c) >= 2 || (!cp936Encodes(c) && isWide(c)) ? 2 : 1;
    m_table[c] = std::uint8_t(cells + 1);
    return cells;
}

} // namespace quillon
