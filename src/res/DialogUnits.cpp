#include "DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>

namespace quillon {

namespace {

// a * b / c rounded half away from zero, the rounding dialog-unit mapping
// has always used; plain integer division would shift controls by a pixel.
int mulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(p >= 0 ? (p + half) / c : (p - half) / c);
}

}  // namespace

DialogUnits DialogUnits::fromFont(const QFont& font) {
    const QFontMetrics fm(font);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    DialogUnits du;
    du.baseX = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    du.baseY = fm.height();
    if (du.baseX < 1) du.baseX = 1;
    if (du.baseY < 1) du.baseY = 1;
    return du;
}

int DialogUnits::toPixelsX(int dlu) const {
    return mulDiv(dlu, baseX, 4);
}

int DialogUnits::toPixelsY(int dlu) const {
    return mulDiv(dlu, baseY, 8);
}

QRect DialogUnits::toPixels(int x, int y, int w, int h) const {
    return QRect(toPixelsX(x), toPixelsY(y), toPixelsX(w), toPixelsY(h));
}

}  // namespace quillon
