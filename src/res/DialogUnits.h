#pragma once
// Dialog units: positions in templates scale with the dialog's font. A
// horizontal unit is a quarter of the font's average letter width, a
// vertical unit an eighth of its height.
#include <QRect>

class QFont;

namespace quillon {

struct DialogUnits {
    int baseX = 1;
    int baseY = 1;

    // base x = (width of "A..Za..z" / 26 + 1) / 2, base y = the font's height.
    static DialogUnits fromFont(const QFont& font);

    int toPixelsX(int dlu) const;
    int toPixelsY(int dlu) const;
    QRect toPixels(int x, int y, int w, int h) const;
};

}  // namespace quillon
