/*
 * Draws the series as lines over time and lets the mouse move the range shown. A paint starts from
 * xAxis(), which gives the held range or one computed from the samples, the span and the pause;
 * paintEvent reduces the shown series on that axis, derives the Y scale, then draws grid, lines
 * and hover mark. Wheel and left button call holdRange() first, which turns the computed range
 * into m_t0 and m_t1 for them to change. The samples are read through a pointer at each paint, so
 * they must outlive its use here.
 */
#include "PlotView.h"

#include "PlotSamples.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillon {
namespace {

// Readable on white, and told apart in order of first appearance.
constexpr QRgb kPalette[PlotSamples::kMaxSeries] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2, 0x7f7f7f,
    0xa6a600, 0x17a2b8, 0x393b79, 0xad494a, 0x637939, 0x8c6d31, 0x7b4173, 0x000000,
};

// The left margin has the value labels and the bottom one the time labels; plotRect() takes all
// four off the widget.
constexpr int kLeftMargin = 56;
constexpr int kBottomMargin = 18;
constexpr int kTopMargin = 6;
constexpr int kRightMargin = 8;

// A step of 1, 2 or 5 times a power of ten that cuts `range` into about
// `parts` parts.
double niceStep(double range, int parts) {
    // A range of 10 in 4 parts gives raw 2.5, power 1 and f 2.5, so the step is 2 and five parts
    // result. The range must be above zero, or the logarithm has no finite value.
    const double raw = range / std::max(parts, 1);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    return (f < 1.5 ? 1 : f < 3.5 ? 2 : f < 7.5 ? 5 : 10) * power;
}

QString tickText(double value, double step) {
    // A step of 0.02 has a logarithm of about -1.7, floored to -2, so two decimals; a step of 50
    // gives -1, clamped to none.
    const int decimals = std::clamp(static_cast<int>(-std::floor(std::log10(step))), 0, 9);
    // Adding up steps can leave a tiny remainder at the zero line, which would print as a negative
    // zero.
    if (std::fabs(value) < step / 2) value = 0;
    return QString::number(value, 'f', decimals);
}

}  // namespace

PlotView::PlotView(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is down and hovering would mark
    // nothing.
    setMouseTracking(true);
    // Qt may then skip clearing the background, so paintEvent has to fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

QColor PlotView::seriesColour(int series) {
    return QColor(kPalette[static_cast<std::size_t>(series) % PlotSamples::kMaxSeries]);
}

void PlotView::setSamples(const PlotSamples* samples) {
    m_samples = samples;
    update();
}

void PlotView::setSpan(double seconds) {
    m_span = seconds;
    // Choosing a span also drops a zoomed or panned range, which would otherwise hide the new
    // span.
    m_following = true;
    update();
}

void PlotView::setFixedY(std::optional<double> bottom, std::optional<double> top) {
    m_fixedBottom = bottom;
    m_fixedTop = top;
    update();
}

void PlotView::setPaused(bool paused) {
    // A repeated call must not take a later m_pausedAt, or the paused picture would jump.
    if (paused == m_paused) return;
    m_paused = paused;
    m_pausedAt = newest().value_or(0);
    update();
}

void PlotView::setSeriesShown(int series, bool shown) {
    if (series < 0) return;
    // The list grows only when a series is toggled; entries added on the way are false, that is,
    // shown.
    if (static_cast<std::size_t>(series) >= m_hidden.size()) m_hidden.resize(static_cast<std::size_t>(series) + 1);
    m_hidden[static_cast<std::size_t>(series)] = !shown;
    update();
}

bool PlotView::seriesShown(int series) const {
    // An index not yet in the list counts as shown, so new series appear without being announced.
    return series < 0 || static_cast<std::size_t>(series) >= m_hidden.size() || !m_hidden[std::size_t(series)];
}

void PlotView::samplesChanged() {
    if (!m_paused && isVisible()) update();
}

void PlotView::reset() {
    m_following = true;
    m_hidden.clear();
    m_hover.reset();
    // Times count from the first sample, so an old pause time means nothing after a clear; 0 is
    // also what an empty plot ends at.
    if (m_paused) m_pausedAt = 0;
    update();
}

std::optional<double> PlotView::newest() const {
    std::optional<double> t;
    if (!m_samples) return t;
    // Only the last sample of each series is looked at, which relies on samples being in time
    // order; oldest() relies on it for the first.
    for (const PlotSamples::Series& s : m_samples->series())
        if (!s.samples.empty()) t = std::max(t.value_or(-1e300), m_samples->sampleTime(s.samples.back()));
    return t;
}

std::optional<double> PlotView::oldest() const {
    std::optional<double> t;
    if (!m_samples) return t;
    for (const PlotSamples::Series& s : m_samples->series())
        if (!s.samples.empty()) t = std::min(t.value_or(1e300), m_samples->sampleTime(s.samples.front()));
    return t;
}

QRect PlotView::plotRect() const {
    // At least one pixel each way, as the width is a divisor in xAxis() and in the mouse handlers.
    return QRect(kLeftMargin, kTopMargin, std::max(1, width() - kLeftMargin - kRightMargin),
                 std::max(1, height() - kTopMargin - kBottomMargin));
}

PlotXAxis PlotView::xAxis() const {
    PlotXAxis axis;
    axis.width = plotRect().width();
    // A held range comes before both pause and span.
    if (!m_following) {
        axis.t0 = m_t0;
        axis.t1 = m_t1;
        return axis;
    }
    const double end = m_paused ? m_pausedAt : newest().value_or(0);
    // With a span of 10 s, 500 columns and the end at 60 s, a column is 0.02 s and the axis runs
    // from 50.02 to 60.02.
    if (m_span > 0) {
        // The newest sample in the last column, not past the edge.
        axis.t1 = end + m_span / axis.width;
        axis.t0 = axis.t1 - m_span;
    } else {
        const double start = oldest().value_or(0);
        // The minimum keeps the axis from having no length when there is one sample or none.
        const double length = std::max(end - start, 1e-3);
        axis.t0 = start;
        axis.t1 = end + length / axis.width;
    }
    return axis;
}

void PlotView::holdRange() {
    if (!m_following) return;
    // Read while m_following is still true; afterwards xAxis() would hand back the old m_t0 and
    // m_t1.
    const PlotXAxis axis = xAxis();
    m_t0 = axis.t0;
    m_t1 = axis.t1;
    m_following = false;
}

void PlotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QRect area = plotRect();
    // One axis serves the whole paint, so reduction, grid, lines and hover mark agree on the
    // columns.
    const PlotXAxis x = xAxis();

    // Each shown series reduced to its columns; the Y scale from what falls
    // in the visible columns.
    struct Drawn {
        int series;
        std::vector<std::size_t> kept;
    };
    std::vector<Drawn> drawn;
    // Starting with low above high makes low <= high hold only once a visible sample has been
    // counted.
    double low = std::numeric_limits<double>::infinity(), high = -low;
    if (m_samples) {
        const auto& all = m_samples->series();
        for (std::size_t k = 0; k < all.size(); ++k) {
            if (!seriesShown(static_cast<int>(k))) continue;
            const auto& samples = all[k].samples;
            reduceColumns(
                samples.size(), [&](std::size_t i) { return m_samples->sampleTime(samples[i]); },
                [&](std::size_t i) { return samples[i].value; }, x, m_kept);
            for (const std::size_t i : m_kept) {
                const int column = pixelX(x, m_samples->sampleTime(samples[i]));
                // A kept sample outside the columns does not affect the scale but stays in the
                // list, so its line still runs to the clipped edge.
                if (column < 0 || column >= x.width) continue;
                low = std::min(low, samples[i].value);
                high = std::max(high, samples[i].value);
            }
            // Copied, because the next series' reduction fills m_kept again.
            drawn.push_back({static_cast<int>(k), m_kept});
        }
    }
    PlotYAxis y;
    y.height = area.height();
    // Fixed bounds count only as a pair in the right order; with one missing or the two reversed,
    // the scale is automatic.
    if (m_fixedBottom && m_fixedTop && *m_fixedBottom < *m_fixedTop) {
        y.bottom = *m_fixedBottom;
        y.top = *m_fixedTop;
    } else if (low <= high) {
        // Values from 0 to 100 get a margin of 5 each way. A flat line has no range to take a
        // share of: at 50 it gets 5, at 3 the minimum of 1, so the scale never collapses onto the
        // line.
        const double margin = high > low ? (high - low) * 0.05 : std::max(std::fabs(high) * 0.1, 1.0);
        y.bottom = low - margin;
        y.top = high + margin;
    } else {
        y.bottom = 0;
        y.top = 1;
    }

    // Grid and labels.
    painter.setPen(QColor(0xe0e0e0));
    const QFontMetrics metrics(font());
    // About one line per 40 pixels. A height of 200 asks for 5 parts; for -5 to 105 the raw step
    // 22 becomes 20, and the lines start at 0, the first multiple not below the bottom.
    const double yStep = niceStep(y.top - y.bottom, std::max(2, area.height() / 40));
    for (double v = std::ceil(y.bottom / yStep) * yStep; v <= y.top; v += yStep) {
        const int py = area.top() + pixelY(y, v);
        painter.setPen(QColor(0xe0e0e0));
        painter.drawLine(area.left(), py, area.right(), py);
        painter.setPen(Qt::black);
        painter.drawText(QRect(0, py - 8, kLeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter, tickText(v, yStep));
    }
    // Time labels lie side by side and need more room, hence 90 pixels a part.
    const double xStep = niceStep(x.t1 - x.t0, std::max(2, area.width() / 90));
    for (double t = std::ceil(x.t0 / xStep) * xStep; t < x.t1; t += xStep) {
        const int px = area.left() + pixelX(x, t);
        painter.setPen(QColor(0xe0e0e0));
        painter.drawLine(px, area.top(), px, area.bottom());
        painter.setPen(Qt::black);
        painter.drawText(QRect(px - 40, area.bottom() + 2, 80, kBottomMargin - 2), Qt::AlignHCenter | Qt::AlignTop,
                         tickText(t, xStep) + QStringLiteral(" s"));
    }
    painter.setPen(Qt::gray);
    // drawRect reaches one pixel further right and down than its rectangle, so this frame lies
    // just outside the plot area on all sides.
    painter.drawRect(area.adjusted(-1, -1, 0, 0));

    // The series: unantialiased lines through whole pixels, as the reduction
    // assumes (ColumnReduce.h).
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::vector<QPoint> points;
    for (const Drawn& d : drawn) {
        const auto& samples = m_samples->series()[std::size_t(d.series)].samples;
        points.clear();
        for (const std::size_t i : d.kept)
            points.emplace_back(area.left() + pixelX(x, m_samples->sampleTime(samples[i])),
                                area.top() + pixelY(y, samples[i].value));
        // Width 0 is Qt's cosmetic pen, one pixel wide under any transform.
        painter.setPen(QPen(seriesColour(d.series), 0));
        // A polyline through a single point has no segment to draw, so a lone sample is set as a
        // dot.
        if (points.size() == 1) painter.drawPoint(points.front());
        else painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    }

    // The sample nearest the mouse, of the series shown.
    if (m_hover && m_samples && area.contains(*m_hover)) {
        // The half puts the time at the middle of the mouse's column: with 500 columns over 10 s,
        // the first one stands for 0.01 s after t0.
        const double tm = x.t0 + (m_hover->x() - area.left() + 0.5) * (x.t1 - x.t0) / x.width;
        int bestSeries = -1;
        std::size_t bestIndex = 0;
        long long bestDistance = 0;
        for (const Drawn& d : drawn) {
            const auto& samples = m_samples->series()[std::size_t(d.series)].samples;
            if (samples.empty()) continue;
            // The binary search needs the samples in time order; it finds the first one at or
            // after the mouse, and only that one and its predecessor are compared.
            const auto at = std::lower_bound(samples.begin(), samples.end(), tm,
                                             [&](const PlotSamples::Sample& s, double t) {
                                                 return m_samples->sampleTime(s) < t;
                                             });
            const std::size_t i = static_cast<std::size_t>(at - samples.begin());
            for (std::size_t c : {i, i - 1}) {
                // Catches both ends: i equals the size when the mouse is past the last sample, and
                // i - 1 wraps to a huge number when i is 0.
                if (c >= samples.size()) continue;
                const long long dx = area.left() + pixelX(x, m_samples->sampleTime(samples[c])) - m_hover->x();
                const long long dy = area.top() + pixelY(y, samples[c].value) - m_hover->y();
                const long long distance = dx * dx + dy * dy;
                // Squared pixel distances order like the distances themselves. On a tie the
                // earlier series stays.
                if (bestSeries < 0 || distance < bestDistance) {
                    bestSeries = d.series;
                    bestIndex = c;
                    bestDistance = distance;
                }
            }
        }
        if (bestSeries >= 0) {
            const PlotSamples::Series& s = m_samples->series()[std::size_t(bestSeries)];
            const PlotSamples::Sample& sample = s.samples[bestIndex];
            const QPoint p(area.left() + pixelX(x, m_samples->sampleTime(sample)),
                           area.top() + pixelY(y, sample.value));
            painter.setPen(QPen(seriesColour(bestSeries), 1));
            painter.drawEllipse(p, 3, 3);
            const QString text = QStringLiteral("%1 s  %2 = %3")
                                     .arg(m_samples->sampleTime(sample), 0, 'f', 3)
                                     .arg(QString::fromStdString(s.name))
                                     .arg(sample.value, 0, 'g', 10);
            QRect box = metrics.boundingRect(text).adjusted(-4, -2, 4, 2);
            box.moveTopLeft(p + QPoint(8, 8));
            // A box that would cross the right or bottom edge goes to the other side of the point.
            if (box.right() > area.right()) box.moveRight(p.x() - 8);
            if (box.bottom() > area.bottom()) box.moveBottom(p.y() - 8);
            painter.fillRect(box, QColor(255, 255, 225));
            painter.setPen(Qt::black);
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.drawText(box, Qt::AlignCenter, text);
        }
    }
}

void PlotView::wheelEvent(QWheelEvent* event) {
    const QRect area = plotRect();
    const PlotXAxis x = xAxis();
    holdRange();
    const double tm = x.t0 + (event->position().x() - area.left()) * (x.t1 - x.t0) / x.width;
    // One wheel notch is 120 units: forward gives 0.8 and zooms in, backward gives 1.25.
    const double factor = std::pow(0.8, event->angleDelta().y() / 120.0);
    // The time under the mouse keeps its place: from 0 to 10 with the mouse at 4 and a factor of
    // 0.8, the range becomes 0.8 to 8.8.
    const double t0 = tm - (tm - x.t0) * factor;
    const double t1 = tm + (x.t1 - tm) * factor;
    // Zooming in stops at a microsecond, which keeps the range above zero for niceStep and the
    // divisions by it.
    if (t1 - t0 > 1e-6) {
        m_t0 = t0;
        m_t1 = t1;
    }
    event->accept();
    update();
}

void PlotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    holdRange();
    m_dragging = true;
    m_dragFrom = event->position().toPoint();
    // The range at the press is kept, and each move is worked out from it, so rounding does not
    // add up over a long drag.
    m_dragT0 = m_t0;
    m_dragT1 = m_t1;
}

void PlotView::mouseMoveEvent(QMouseEvent* event) {
    m_hover = event->position().toPoint();
    if (m_dragging) {
        // Dragging 50 pixels to the right on 500 pixels over 10 s shifts the range by -1 s, so the
        // picture follows the mouse.
        const double shift = (m_dragFrom.x() - m_hover->x()) * (m_dragT1 - m_dragT0) / plotRect().width();
        m_t0 = m_dragT0 + shift;
        m_t1 = m_dragT1 + shift;
    }
    update();
}

void PlotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) m_dragging = false;
}

void PlotView::mouseDoubleClickEvent(QMouseEvent*) {
    // The first click of the pair has already held the range through mousePressEvent; following is
    // switched on again here.
    m_dragging = false;
    m_following = true;
    update();
}

void PlotView::leaveEvent(QEvent*) {
    // Without this the mark would stay at the last mouse position inside the widget.
    m_hover.reset();
    update();
}

}  // namespace quillon
