#include "CPlotDlg.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "PlotLegend.h"
#include "PlotView.h"
#include "Prompter.h"
#include "RecvBatch.h"
#include "Resource.h"
#include "TemplateComboBox.h"
#include "WindowPlacement.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>

#include <cmath>

namespace quillon {
namespace {

// The spans of list 1500, in its order; 0 shows everything.
constexpr double kSpans[] = {10, 60, 600, 0};

std::optional<double> fieldValue(const QLineEdit* field) {
    bool ok = false;
    const double v = field->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

CPlotDlg::CPlotDlg(QWidget* owner) : QDialog(owner) {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    const ControlFactories factories{
        {IDC_PLOT_AREA, [this](QWidget* parent) { return m_view = new PlotView(parent); }},
        {IDC_PLOT_LEGEND, [this](QWidget* parent) { return m_legend = new PlotLegend(parent); }},
    };
    buildDialog(*this, dialogTemplate190(), factories);
    m_templateSize = size();
    m_baseArea = m_view->geometry();
    m_baseLegend = m_legend->geometry();
    setMinimumSize(m_templateSize);
    m_status = qobject_cast<QLabel*>(GetDlgItem(IDC_PLOT_STATUS));
    m_baseStatus = m_status->geometry();
    m_view->setSamples(&m_intake.samples());

    auto* span = qobject_cast<TemplateComboBox*>(GetDlgItem(IDC_PLOT_SPAN));
    span->setCurrentIndex(0);
    m_view->setSpan(kSpans[0]);
    for (const int id : {IDC_PLOT_EXPORT, IDC_PLOT_SAVE_IMAGE, IDC_PLOT_CLEAR}) {
        auto* button = qobject_cast<QPushButton*>(GetDlgItem(id));
        // Enter in a Y field takes the value; it presses no button.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(span, &QComboBox::currentIndexChanged, this, &CPlotDlg::OnSpanChanged);
    for (const int id : {IDC_PLOT_Y_MIN, IDC_PLOT_Y_MAX})
        connect(qobject_cast<QLineEdit*>(GetDlgItem(id)), &QLineEdit::editingFinished, this,
                &CPlotDlg::OnYFieldsEdited);
    connect(qobject_cast<QCheckBox*>(GetDlgItem(IDC_PLOT_PAUSE)), &QCheckBox::clicked, this,
            &CPlotDlg::OnPauseClicked);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_PLOT_EXPORT)), &QPushButton::clicked, this,
            &CPlotDlg::OnExportCsv);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_PLOT_SAVE_IMAGE)), &QPushButton::clicked, this,
            &CPlotDlg::OnSaveImage);
    connect(qobject_cast<QPushButton*>(GetDlgItem(IDC_PLOT_CLEAR)), &QPushButton::clicked, this,
            &CPlotDlg::OnClear);
    connect(m_legend, &PlotLegend::seriesToggled, m_view, &PlotView::setSeriesShown);
}

QWidget* CPlotDlg::GetDlgItem(int id) const {
    return dlgItem(this, id);
}

void CPlotDlg::TakeReads(const RecvBatch& batch, TextEncoding encoding) {
    std::vector<std::string> refused;
    batch.forEachRead([&](std::string_view bytes, std::chrono::steady_clock::time_point read, std::uint64_t opening) {
        m_intake.take(bytes, read, opening, encoding, refused);
    });
    if (!refused.empty())
        ShowStatus(QStringLiteral("最多 %1 条曲线，“%2”未绘出")
                       .arg(PlotSamples::kMaxSeries)
                       .arg(QString::fromStdString(refused.front())));
    if (m_intake.samples().version() == m_shownVersion) return;
    m_shownVersion = m_intake.samples().version();
    // Hidden, the window keeps the samples and draws nothing.
    if (!isVisible()) return;
    m_legend->refresh(m_intake.samples());
    m_view->samplesChanged();
    showDropped();
}

void CPlotDlg::showDropped() {
    const std::uint64_t dropped = m_intake.samples().dropped();
    if (dropped == m_saidDropped) return;
    m_saidDropped = dropped;
    if (dropped > 0)
        ShowStatus(QStringLiteral("每条曲线最多保留 %1 个点，已丢弃最早的 %2 个")
                       .arg(PlotSamples::kMaxPerSeries)
                       .arg(dropped));
}

void CPlotDlg::ShowStatus(const QString& sentence) {
    m_status->setText(sentence);
}

void CPlotDlg::ShowBeside(const QWidget& main) {
    if (!m_placed) {
        m_placed = true;
        placeBeside(*this, main);
    }
    m_legend->refresh(m_intake.samples());
    showDropped();
    show();
    raise();
    activateWindow();
}

void CPlotDlg::OnSpanChanged(int index) {
    if (index >= 0 && index < static_cast<int>(std::size(kSpans))) m_view->setSpan(kSpans[index]);
}

void CPlotDlg::OnYFieldsEdited() {
    // Both fields, the lower below the upper, fix the scale; else it follows
    // the data.
    m_view->setFixedY(fieldValue(qobject_cast<QLineEdit*>(GetDlgItem(IDC_PLOT_Y_MIN))),
                      fieldValue(qobject_cast<QLineEdit*>(GetDlgItem(IDC_PLOT_Y_MAX))));
}

void CPlotDlg::OnPauseClicked() {
    m_view->setPaused(qobject_cast<QCheckBox*>(GetDlgItem(IDC_PLOT_PAUSE))->isChecked());
}

void CPlotDlg::OnExportCsv() {
    const Prompter::FileRequest request{
        QStringLiteral("导出 CSV"),
        {{QStringLiteral("CSV 文件(*.csv)"), QStringLiteral("*.csv")}},
        QStringLiteral("plot"),
        QStringLiteral("csv"),
    };
    const QString path = Prompter::instance().saveFileName(this, request);
    if (path.isEmpty()) return;
    const std::string csv = m_intake.samples().csv();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv.data(), static_cast<qint64>(csv.size())) != qint64(csv.size()) ||
        !file.commit()) {
        Prompter::instance().message(this, QStringLiteral("无法写入文件：") + path, kTitleError, Prompter::Ok);
        return;
    }
    ShowStatus(QStringLiteral("已导出到 ") + path);
}

void CPlotDlg::OnSaveImage() {
    const Prompter::FileRequest request{
        QStringLiteral("保存图片"),
        {{QStringLiteral("PNG 图片(*.png)"), QStringLiteral("*.png")}},
        QStringLiteral("plot"),
        QStringLiteral("png"),
    };
    const QString path = Prompter::instance().saveFileName(this, request);
    if (path.isEmpty()) return;
    if (!m_view->grab().save(path, "PNG")) {
        Prompter::instance().message(this, QStringLiteral("无法写入文件：") + path, kTitleError, Prompter::Ok);
        return;
    }
    ShowStatus(QStringLiteral("已保存到 ") + path);
}

void CPlotDlg::OnClear() {
    m_intake.clear();
    m_shownVersion = m_intake.samples().version();
    m_saidDropped = 0;
    m_legend->clear();
    m_view->reset();
    ShowStatus(QString());
}

void CPlotDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (!m_view) return;
    // The plot and the legend take the growth; the status line stays at the
    // foot.
    const int dw = width() - m_templateSize.width();
    const int dh = height() - m_templateSize.height();
    m_view->setGeometry(m_baseArea.adjusted(0, 0, dw, dh));
    m_legend->setGeometry(m_baseLegend.translated(dw, 0).adjusted(0, 0, 0, dh));
    m_status->setGeometry(m_baseStatus.translated(0, dh).adjusted(0, 0, dw, 0));
}

}  // namespace quillon
