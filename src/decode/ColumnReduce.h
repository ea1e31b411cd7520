#pragma once
// What of a series the plot draws: per pixel column, the first, the lowest,
// the highest and the last sample in it, in the order they came.
//
// A polyline through integer pixel points draws, within one column, every
// pixel between the column's lowest and highest point (its points are joined
// one after the other, so their vertical spans meet), and between two
// columns the segment from the last point of one to the first of the next.
// Keeping those four points of each column therefore draws the same pixels
// as drawing every point, while the points drawn follow the window's width,
// not the number of samples. Of the samples left and right of the visible
// columns only the nearest on each side matters: the segment from it enters
// the plot; the segments beyond lie wholly outside.
//
// The mapping to pixels has one home here (pixelX, pixelY), as the property
// holds only when the drawing and the reduction map alike.
//
// Pure; any thread.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace quillon {

// Time t0 at the left edge of column 0, t1 at the right edge of column
// width - 1.
struct PlotXAxis {
    double t0 = 0;
    double t1 = 1;
    int width = 1;
};

// `bottom` at the centre of row height - 1, `top` at the centre of row 0.
struct PlotYAxis {
    double bottom = 0;
    double top = 1;
    int height = 1;
};

// Pixel coordinates are kept within this far outside the plot, so that a
// value far off scale still draws, and converts to int.
inline constexpr double kPixelFar = 1 << 24;

inline int pixelX(const PlotXAxis& axis, double t) {
    const double scale = axis.width / (axis.t1 - axis.t0);
    const double x = std::floor((t - axis.t0) * scale);
    return static_cast<int>(std::clamp(x, -kPixelFar, kPixelFar));
}

inline int pixelY(const PlotYAxis& axis, double v) {
    const double span = axis.top - axis.bottom;
    const double y = span > 0 ? std::round((axis.top - v) / span * (axis.height - 1)) : (axis.height - 1) / 2;
    return static_cast<int>(std::clamp(y, -kPixelFar, kPixelFar));
}

// The indices, ascending, of the samples to draw of a series of `count`
// samples with nondecreasing times. timeAt(i) and valueAt(i) read sample i.
template <class TimeAt, class ValueAt>
void reduceColumns(std::size_t count, TimeAt&& timeAt, ValueAt&& valueAt, const PlotXAxis& axis,
                   std::vector<std::size_t>& kept) {
    kept.clear();
    if (count == 0) return;
    // The first sample in a visible column or right of them, and the first
    // right of them: the columns are nondecreasing in the index.
    const auto firstAt = [&](int column) {
        std::size_t lo = 0, hi = count;
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (pixelX(axis, timeAt(mid)) < column) lo = mid + 1;
            else hi = mid;
        }
        return lo;
    };
    const std::size_t inside = firstAt(0);
    const std::size_t right = firstAt(axis.width);
    const std::size_t from = inside > 0 ? inside - 1 : 0;
    const std::size_t to = right < count ? right : count - 1;  // inclusive

    std::size_t i = from;
    while (i <= to) {
        const int column = pixelX(axis, timeAt(i));
        const std::size_t first = i;
        std::size_t low = i, high = i, last = i;
        ++i;
        // Only the visible columns gather: left and right of them each
        // sample stands for itself, and only the nearest is here anyway.
        if (column >= 0 && column < axis.width) {
            while (i <= to && pixelX(axis, timeAt(i)) == column) {
                const double v = valueAt(i);
                if (v < valueAt(low)) low = i;
                if (v > valueAt(high)) high = i;
                last = i;
                ++i;
            }
        }
        std::size_t points[4] = {first, std::min(low, high), std::max(low, high), last};
        for (const std::size_t p : points)
            if (kept.empty() || kept.back() != p) kept.push_back(p);
    }
}

}  // namespace quillon
