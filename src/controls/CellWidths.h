// How many character cells each UTF-16 unit takes in the receive view. The
// view lays text out in fixed-width cells so that where a long line breaks is
// arithmetic over the text, never a text layout:
//  - CR and LF take none (they end rows);
//  - every other unit up to U+00FF takes one (control characters are drawn
//    as a box), so Latin-1 text can be wrapped without looking at it;
//  - a high surrogate takes two and its low surrogate none;
//  - any other character takes one or two, as `measure` says (the view
//    measures its font: CJK characters take two).
// Widths are looked up once per character and kept in a table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

namespace quillon {

class CellWidths {
public:
    // Cells (1 or 2) of a BMP character above U+00FF that is not a surrogate.
    using Measure = std::function<int(char16_t)>;

    // East Asian wide and full-width characters take two cells.
    static int eastAsianWidth(char16_t c);

    explicit CellWidths(Measure measure = &CellWidths::eastAsianWidth);

    int cells(char16_t c) const
    {
        const std::uint8_t known = m_table[c];
        return known ? known - 1 : lookUp(c);
    }

    // Forget the table (the font changed).
    void setMeasure(Measure measure);

private:
    int lookUp(char16_t c) const;

    Measure m_measure;
    // cells + 1 per unit; 0 while not looked up yet.
    mutable std::array<std::uint8_t, 0x10000> m_table{};
};

} // namespace quillon
