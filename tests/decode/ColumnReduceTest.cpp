#include "ColumnReduce.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace quillon {
namespace {

struct Point {
    int x, y;
};

// The pixels a 1-pixel polyline through `points` sets within the plot, as
// an unantialiased raster engine draws it: each segment by Bresenham's rule
// from its first end to its second, a lone point as one pixel.
std::vector<bool> raster(const std::vector<Point>& points, int width, int height) {
    std::vector<bool> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    const auto set = [&](int x, int y) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = true;
    };
    const auto segment = [&](Point a, Point b) {
        int x = a.x, y = a.y;
        const int dx = std::abs(b.x - a.x), sx = a.x < b.x ? 1 : -1;
        const int dy = -std::abs(b.y - a.y), sy = a.y < b.y ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            set(x, y);
            if (x == b.x && y == b.y) break;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y += sy;
            }
        }
    };
    if (points.size() == 1) set(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i) segment(points[i - 1], points[i]);
    return pixels;
}

struct Series {
    std::vector<double> t, v;
};

Series randomSeries(std::mt19937& rng) {
    Series s;
    const int count = std::uniform_int_distribution<int>(1, 4000)(rng);
    std::uniform_real_distribution<double> unit(0, 1);
    const int shape = std::uniform_int_distribution<int>(0, 3)(rng);
    double t = unit(rng) * 10, walk = 0;
    for (int i = 0; i < count; ++i) {
        // Many samples share a read's time; some gaps are long.
        const double r = unit(rng);
        t += r < 0.3 ? 0 : r < 0.95 ? unit(rng) * 0.01 : unit(rng) * 5;
        walk += unit(rng) - 0.5;
        double v = 0;
        switch (shape) {
        case 0: v = walk; break;
        case 1: v = std::sin(t) + (unit(rng) - 0.5) * 0.3; break;
        case 2: v = unit(rng) < 0.01 ? 1000 * (unit(rng) - 0.5) : unit(rng); break;
        default: v = std::round(unit(rng) * 4); break;  // few levels: equal values
        }
        s.t.push_back(t);
        s.v.push_back(v);
    }
    return s;
}

// Drawing the reduced series sets exactly the pixels drawing every sample
// sets, whatever the series, the visible span, the plot's size and its Y scale.
TEST(ColumnReduce, DrawsTheSamePixelsAsEveryPoint) {
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<std::size_t> kept;
    for (int round = 0; round < 400; ++round) {
        const Series s = randomSeries(rng);
        const double first = s.t.front(), last = s.t.back();
        const double length = std::max(last - first, 1e-3);
        PlotXAxis x;
        // Within the series, around it, or beyond either end.
        x.t0 = first + (unit(rng) * 1.4 - 0.2) * length;
        x.t1 = x.t0 + (0.001 + unit(rng) * 1.2) * length;
        x.width = std::uniform_int_distribution<int>(1, 320)(rng);
        PlotYAxis y;
        const auto [lo, hi] = std::minmax_element(s.v.begin(), s.v.end());
        y.bottom = *lo;
        y.top = *hi;
        if (unit(rng) < 0.3) {
            // Fixed and narrower than the data: lines leave the plot.
            const double mid = (*lo + *hi) / 2, half = (*hi - *lo) * unit(rng);
            y.bottom = mid - half;
            y.top = mid + half + 1e-9;
        }
        y.height = std::uniform_int_distribution<int>(1, 240)(rng);

        reduceColumns(
            s.t.size(), [&](std::size_t i) { return s.t[i]; }, [&](std::size_t i) { return s.v[i]; }, x, kept);

        ASSERT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        ASSERT_LE(kept.size(), 4 * static_cast<std::size_t>(x.width) + 2) << "round " << round;
        std::vector<Point> all, reduced;
        for (std::size_t i = 0; i < s.t.size(); ++i) all.push_back({pixelX(x, s.t[i]), pixelY(y, s.v[i])});
        for (const std::size_t i : kept) reduced.push_back(all[i]);
        // A series wholly outside the plot keeps at most its nearest sample.
        ASSERT_EQ(raster(reduced, x.width, y.height), raster(all, x.width, y.height))
            << "round " << round << ": " << s.t.size() << " samples, width " << x.width << ", height "
            << y.height << ", kept " << kept.size();
    }
}

TEST(ColumnReduce, KeepsEverySampleWhenEachHasAColumn) {
    const std::vector<double> t{0, 1, 2, 3}, v{5, 1, 4, 2};
    std::vector<std::size_t> kept;
    reduceColumns(4, [&](std::size_t i) { return t[i]; }, [&](std::size_t i) { return v[i]; },
                  PlotXAxis{0, 4, 4}, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(ColumnReduce, KeepsFirstLowestHighestLastOfAColumnInTheirOrder) {
    // One column for the first six, then one for the last.
    const std::vector<double> t{0, 0.1, 0.2, 0.3, 0.4, 0.5, 1.5}, v{3, 9, 5, 0, 6, 4, 2};
    std::vector<std::size_t> kept;
    reduceColumns(t.size(), [&](std::size_t i) { return t[i]; }, [&](std::size_t i) { return v[i]; },
                  PlotXAxis{0, 2, 2}, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{0, 1, 3, 5, 6}));
}

TEST(ColumnReduce, KeepsOnlyTheNearestSamplesOutsideTheSpan) {
    std::vector<double> t;
    for (int i = 0; i < 100; ++i) t.push_back(i);
    std::vector<std::size_t> kept;
    reduceColumns(t.size(), [&](std::size_t i) { return t[i]; }, [&](std::size_t i) { return t[i]; },
                  PlotXAxis{40, 43, 3}, kept);
    EXPECT_EQ(kept, (std::vector<std::size_t>{39, 40, 41, 42, 43}));
}

}  // namespace
}  // namespace quillon
