#pragma once
// The plot window (template 190): the numbers in the received text lines,
// over time. Non-modal, owned by the main window and shown beside it; once
// created it keeps taking the port's reads until the main window goes, shown
// or not, so that what it plots does not depend on when it was looked at.
//
// The main window hands it each show's reads (TakeReads), on the window
// thread and at the display's pace; the window parses and keeps them
// (PlotIntake) and repaints only when a sample came.
//
// Window thread only.
#include "PlotIntake.h"
#include "TextEncoding.h"

#include <QDialog>

#include <optional>

class QLabel;

namespace quillon {

class PlotLegend;
class PlotView;
class RecvBatch;

class CPlotDlg : public QDialog {
    Q_OBJECT

public:
    explicit CPlotDlg(QWidget* owner);

    QWidget* GetDlgItem(int id) const;

    void TakeReads(const RecvBatch& batch, TextEncoding encoding);
    // Shows the window right of `main`'s frame (left where the screen has
    // no room) the first time; later where the user left it.
    void ShowBeside(const QWidget& main);

    const PlotSamples& samples() const { return m_intake.samples(); }
    PlotView* view() const { return m_view; }
    PlotLegend* legend() const { return m_legend; }

    void OnSpanChanged(int index);
    void OnYFieldsEdited();
    void OnPauseClicked();
    void OnExportCsv();
    void OnSaveImage();
    void OnClear();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ShowStatus(const QString& sentence);
    // The window's own status line after samples came or went.
    void showDropped();

    PlotIntake m_intake;
    PlotView* m_view = nullptr;
    PlotLegend* m_legend = nullptr;
    QLabel* m_status = nullptr;
    bool m_placed = false;
    std::uint64_t m_shownVersion = 0;
    std::uint64_t m_saidDropped = 0;
    // The template's size and where it puts the plot, the legend and the
    // status line: a larger window grows the first two.
    QSize m_templateSize;
    QRect m_baseArea, m_baseLegend, m_baseStatus;
};

}  // namespace quillon
