#pragma once
// The plot's legend: one check box per series, in the series' colour, with
// its name and last value; unticked, the series is not drawn.
//
// Window thread only.
#include <QWidget>

#include <vector>

class QCheckBox;
class QVBoxLayout;

namespace quillon {

class PlotSamples;

class PlotLegend : public QWidget {
    Q_OBJECT

public:
    explicit PlotLegend(QWidget* parent = nullptr);

    // Adds boxes for new series and shows the last values.
    void refresh(const PlotSamples& samples);
    // After a clear: no series.
    void clear();
    // Series `series`' box, or nullptr.
    QCheckBox* box(int series) const;

signals:
    void seriesToggled(int series, bool shown);

private:
    QVBoxLayout* m_layout;
    std::vector<QCheckBox*> m_boxes;
};

}  // namespace quillon
