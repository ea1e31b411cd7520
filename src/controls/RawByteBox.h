// How the send area shows a raw byte (text/AreaBytes.h): a byte that is no
// character of the area has no glyph in any font, so its character cell is
// painted over with a framed box holding the byte's two hex digits, small
// enough to fit the cell. Drawn in the area's own colours, highlighted when
// the byte is selected, so it reads as a byte and never as typed text. The
// frame leaves the cell's first column to the caret, which the editor that
// paints the box must draw again over it when it stands before the byte.
#pragma once

#include <cstdint>

class QPainter;
class QPalette;
class QRectF;

namespace quillon {

void drawRawByteBox(QPainter& painter, const QRectF& cell, std::uint8_t byte, const QPalette& palette, bool selected);

} // namespace quillon
