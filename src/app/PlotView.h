#pragma once
// The plot itself: the series of PlotSamples over time, each drawn from its
// per-column reduction (ColumnReduce.h), so a repaint costs in proportion to
// the width, not to the samples kept. X is seconds since the first sample,
// Y the values, scaled to what is visible unless fixed.
//
// It follows the newest samples over the span chosen until the user zooms
// (wheel, around the mouse) or pans (drag); a double click follows again.
// Paused, the picture stands: new samples neither move nor rescale it.
// Hovering marks the nearest sample and says its time and value.
//
// Window thread only.
#include "ColumnReduce.h"

#include <QColor>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <vector>

namespace quillon {

class PlotSamples;

class PlotView : public QWidget {
    Q_OBJECT

public:
    explicit PlotView(QWidget* parent = nullptr);

    void setSamples(const PlotSamples* samples);
    // Seconds shown while following; 0 for everything.
    void setSpan(double seconds);
    void setFixedY(std::optional<double> bottom, std::optional<double> top);
    void setPaused(bool paused);
    void setSeriesShown(int series, bool shown);
    bool seriesShown(int series) const;
    bool following() const { return m_following; }
    // New samples came: repainted unless paused or hidden.
    void samplesChanged();
    // After a clear: following, nothing hidden.
    void reset();

    // The time span shown and the Y scale, as the last paint had them.
    PlotXAxis xAxis() const;
    static QColor seriesColour(int series);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect plotRect() const;
    // The newest sample's time, the oldest's; none without samples.
    std::optional<double> newest() const;
    std::optional<double> oldest() const;
    // Leaves following at the range shown.
    void holdRange();

    const PlotSamples* m_samples = nullptr;
    double m_span = 10;
    std::optional<double> m_fixedBottom, m_fixedTop;
    bool m_paused = false;
    // The newest time when the pause began: the picture ends there.
    double m_pausedAt = 0;
    bool m_following = true;
    double m_t0 = 0, m_t1 = 10;  // the range held when not following
    std::vector<bool> m_hidden;
    bool m_dragging = false;
    QPoint m_dragFrom;
    double m_dragT0 = 0, m_dragT1 = 0;
    std::optional<QPoint> m_hover;
    std::vector<std::size_t> m_kept;  // reused by each paint
};

}  // namespace quillon
