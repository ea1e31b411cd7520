// Icon 134 at every size a desktop asks for: nine separate pins on the
// connector at each, and at the small sizes no pixel of the connector's
// face blended, which is what keeps 16 and 24 px sharp.
#include "Icon134.h"

#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace quillon::test {
namespace {

bool isLight(QRgb c) { return qGray(c) > 160; }
bool isDark(QRgb c) { return qAlpha(c) == 255 && qGray(c) < 128; }

// The connector's face as the image shows it: for each row that the light
// shell reaches, the span strictly between its first and last light pixel.
struct Face {
    struct Row {
        int y, left, right;  // pixels left < x < right
    };
    std::vector<Row> rows;
};

Face findFace(const QImage& image) {
    Face face;
    for (int y = 0; y < image.height(); ++y) {
        int left = -1, right = -1;
        for (int x = 0; x < image.width(); ++x) {
            if (!isLight(image.pixel(x, y))) continue;
            if (left < 0) left = x;
            right = x;
        }
        if (left >= 0 && right - left > 1) face.rows.push_back({y, left, right});
    }
    return face;
}

// Dark areas on the face, each counted once (4-connected).
int countPins(const QImage& image, const Face& face) {
    const int w = image.width(), h = image.height();
    std::vector<char> onFace(w * h, 0);
    for (const Face::Row& r : face.rows)
        for (int x = r.left + 1; x < r.right; ++x)
            if (isDark(image.pixel(x, r.y))) onFace[r.y * w + x] = 1;
    int pins = 0;
    std::vector<int> stack;
    for (int start = 0; start < w * h; ++start) {
        if (!onFace[start]) continue;
        ++pins;
        onFace[start] = 0;
        stack.push_back(start);
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            const int x = i % w, y = i / w;
            for (const int n : {x > 0 ? i - 1 : -1, x + 1 < w ? i + 1 : -1, y > 0 ? i - w : -1, y + 1 < h ? i + w : -1})
                if (n >= 0 && onFace[n]) {
                    onFace[n] = 0;
                    stack.push_back(n);
                }
        }
    }
    return pins;
}

TEST(Icon134Test, EverySizeShowsNineSeparatePins) {
    for (const int size : kIcon134Sizes) {
        SCOPED_TRACE(size);
        const QImage image = renderIcon134(size).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(size, size));
        const Face face = findFace(image);
        ASSERT_FALSE(face.rows.empty());
        EXPECT_EQ(countPins(image, face), 9);
        // A transparent corner: the tile is rounded.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    }
}

TEST(Icon134Test, SmallSizesPaintTheFaceInWholePixels) {
    for (const int size : kIcon134Sizes) {
        if (size >= kIcon134SnapBelow) continue;
        SCOPED_TRACE(size);
        const QImage image = renderIcon134(size).convertToFormat(QImage::Format_ARGB32);
        const Face face = findFace(image);
        ASSERT_FALSE(face.rows.empty());
        const QRgb shell = image.pixel(size / 2, face.rows.front().y);
        const QRgb pin = image.pixel(size / 2, size / 8);  // the tile's colour
        int blended = 0;
        for (const Face::Row& r : face.rows)
            for (int x = r.left + 1; x < r.right; ++x)
                if (const QRgb c = image.pixel(x, r.y); c != shell && c != pin) ++blended;
        EXPECT_EQ(blended, 0);
    }
}

TEST(Icon134Test, WindowIconOffersEverySizeADesktopAsksFor) {
    static int argc = 1;
    static char name[] = "res_icon_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);

    const QIcon icon = icon134();
    QList<QSize> expected;
    for (const int size : kIcon134Sizes) expected << QSize(size, size);
    EXPECT_EQ(icon.availableSizes(), expected);
    for (const QSize& size : expected) EXPECT_EQ(icon.pixmap(size).size(), size);
}

}  // namespace
}  // namespace quillon::test
