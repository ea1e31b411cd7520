#include "CellWidths.h"

#include "Cp936.h"

namespace quillon {

int CellWidths::lookUp(char16_t c) const
{
    int cells = 1;
    if (c == u'\r' || c == u'\n' || (c >= 0xDC00 && c <= 0xDFFF))
        cells = 0;
    else if (c >= 0xD800 && c <= 0xDBFF)
        cells = 2;
    else if (c >= 0x80)
        cells = cp936Width(c) >= 2 ? 2 : 1;
    m_table[c] = std::uint8_t(cells + 1);
    return cells;
}

} // namespace quillon
