/*
 * Keeps one check box per series, matched by index: m_boxes[k] belongs to samples.series()[k].
 * refresh() only adds boxes and renews texts, so clear() has to come before a new set of series.
 */
#include "PlotLegend.h"

#include "PlotSamples.h"
#include "PlotView.h"

#include <QCheckBox>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace quillon {
namespace {

QIcon swatch(const QColor& colour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

}  // namespace

PlotLegend::PlotLegend(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_layout->setSpacing(2);
    // Boxes are inserted at their index, before this stretch, which therefore stays last and
    // pushes them to the top.
    m_layout->addStretch(1);
}

void PlotLegend::refresh(const PlotSamples& samples) {
    const auto& series = samples.series();
    while (m_boxes.size() < series.size()) {
        const int index = static_cast<int>(m_boxes.size());
        auto* box = new QCheckBox(this);
        // Ticked before the connection is made, so a new box emits no seriesToggled.
        box->setChecked(true);
        box->setIcon(swatch(PlotView::seriesColour(index)));
        box->setFocusPolicy(Qt::NoFocus);
        connect(box, &QCheckBox::toggled, this, [this, index](bool shown) { emit seriesToggled(index, shown); });
        m_layout->insertWidget(index, box);
        m_boxes.push_back(box);
    }
    for (std::size_t k = 0; k < series.size(); ++k) {
        QString text = QString::fromStdString(series[k].name);
        if (!series[k].samples.empty()) text += QStringLiteral(": ") + QString::number(series[k].samples.back().value, 'g', 8);
        // Setting a text can cause a new layout and repaint, so an unchanged one is skipped.
        if (m_boxes[k]->text() != text) m_boxes[k]->setText(text);
    }
}

void PlotLegend::clear() {
    // Deleting a child widget also takes it out of its parent and layout.
    for (QCheckBox* box : m_boxes) delete box;
    m_boxes.clear();
}

QCheckBox* PlotLegend::box(int series) const {
    return series >= 0 && static_cast<std::size_t>(series) < m_boxes.size() ? m_boxes[std::size_t(series)] : nullptr;
}

}  // namespace quillon
