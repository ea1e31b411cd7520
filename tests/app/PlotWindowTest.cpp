// The plot window: opened by F10 and the receive area's item, fed by the
// reads that feed the receive area, and its CSV export, image and clear.
#include "CPlotDlg.h"
#include "FileTestSupport.h"
#include "PlotLegend.h"
#include "PlotView.h"
#include "RecvViewMenu.h"
#include "Resource.h"

#include <QImage>

#include <sstream>

namespace quillon::test {
namespace {

// Runs the plot window against a fake device and checks what it keeps, shows and writes. A test
// opens the window, sends text with deviceSends, then polls samplesOf through waitFor, since the
// samples turn up some time after the bytes are sent. Only when the expected count is reached does
// it look at the legend, the view, the status or an exported file. The helpers look the window up
// among the main window's children on every call, so they hold no pointer that could go stale.
class PlotWindowTest : public FileTest {
protected:
    CPlotDlg* plot() const { return dlg->findChild<CPlotDlg*>(); }
    CPlotDlg* openPlot() {
        QTest::keyClick(dlg.get(), Qt::Key_F10);
        CPlotDlg* p = plot();
        // A null result passes through to the caller, whose ASSERT_NE ends the test before a
        // helper dereferences it.
        if (p) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
        }
        return p;
    }
    // Gives 0 for a name not seen yet, so it can be polled before the first sample. The window
    // must have been opened already: plot() is dereferenced unchecked.
    std::size_t samplesOf(const std::string& name) const {
        for (const auto& s : plot()->samples().series())
            if (s.name == name) return s.samples.size();
        return 0;
    }
    void clickPlot(int id) { QTest::mouseClick(qobject_cast<QAbstractButton*>(plot()->GetDlgItem(id)), Qt::LeftButton); }
};

// A device printing "a=<n>,b=<2n>" lines in pieces that cut lines and
// numbers anywhere; half of them while the receive area shows hex and is
// paused. The export holds every sample, in order.
TEST_F(PlotWindowTest, ExportedCsvHoldsEverySampleInOrder) {
    ASSERT_NE(openPlot(), nullptr);
    std::string stream;
    constexpr int kLines = 400;
    for (int n = 0; n < kLines; ++n) stream += "a=" + std::to_string(n) + ",b=" + std::to_string(2 * n) + "\r\n";
    // The stream is 5035 bytes, so this is 2520: 206 whole lines, then "a=206,b", whose rest
    // arrives in the second half.
    const std::size_t half = stream.size() / 2 + 3;  // within a line
    for (std::size_t at = 0; at < half; at += 37) deviceSends(stream.substr(at, std::min<std::size_t>(37, half - at)));
    // 200 is below the 206 whole lines sent so far, so the wait does not depend on the line that
    // is still cut.
    ASSERT_TRUE(waitFor([&] { return samplesOf("a") >= kLines / 2; })) << samplesOf("a");
    check(IDC_CHK_HEX_DISPLAY)->click();
    dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    for (std::size_t at = half; at < stream.size(); at += 53) deviceSends(stream.substr(at, 53));
    ASSERT_TRUE(waitFor([&] { return samplesOf("a") == kLines && samplesOf("b") == kLines; }))
        << samplesOf("a") << " " << samplesOf("b");

    const QString csvPath = path(QStringLiteral("plot.csv"));
    // Queued before the click, because the file dialog is asked and answered while the click is
    // handled.
    prompter.fileAnswers.push_back(csvPath);
    clickPlot(IDC_PLOT_EXPORT);
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    EXPECT_EQ(prompter.fileDialogs[0].kind, RecordingPrompter::Save);
    EXPECT_EQ(prompter.fileDialogs[0].request.defaultSuffix, QStringLiteral("csv"));

    std::istringstream csv(fileText(csvPath));
    std::string line;
    ASSERT_TRUE(std::getline(csv, line));
    EXPECT_EQ(line, "time_s,a,b");
    double lastTime = 0;
    int n = 0;
    while (std::getline(csv, line)) {
        // The time cannot be predicted, so it is split off and only has to never go back; the rest
        // must match exactly, ",3,6" for row 3.
        const std::size_t comma = line.find(',');
        ASSERT_NE(comma, std::string::npos) << line;
        const double time = std::stod(line.substr(0, comma));
        EXPECT_GE(time, lastTime) << line;
        lastTime = time;
        EXPECT_EQ(line.substr(comma), "," + std::to_string(n) + "," + std::to_string(2 * n)) << "row " << n;
        ++n;
    }
    // The loop alone would also pass on a file that ends early.
    EXPECT_EQ(n, kLines);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(PlotWindowTest, TheAreasItemOpensTheWindowBesideTheMainOne) {
    EXPECT_EQ(plot(), nullptr);
    dlg->m_editRecv->OnCommand(RecvCommand::Plot);
    CPlotDlg* p = plot();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->isVisible());
    EXPECT_FALSE(p->isModal());
    EXPECT_EQ(p->windowTitle(), str("绘图"));
    EXPECT_EQ(p->objectName(), QStringLiteral("190"));
    // Closed and opened again, it is the same window with what it kept.
    deviceSends("t=1\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("t") == 1; }));
    // Closing only hides the window: it is still found afterwards, and t=2 is counted while it is
    // closed.
    p->close();
    deviceSends("t=2\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("t") == 2; }));
    // F10 in the main window, active again.
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::keyClick(dlg.get(), Qt::Key_F10);
    EXPECT_EQ(plot(), p);
    EXPECT_TRUE(p->isVisible());
}

TEST_F(PlotWindowTest, LegendNamesSeriesWithTheirLastValuesAndHidesThem) {
    ASSERT_NE(openPlot(), nullptr);
    // Numbers without a name are called by their place in the line, here "1" and "2". Boxes follow
    // first appearance: temp, hum, 1, 2.
    deviceSends("temp: 23.4 hum=51\r\n1.5 2.5\r\ntemp: 23.5\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("temp") == 2 && samplesOf("2") == 1; }));
    PlotLegend* legend = plot()->legend();
    // The legend is waited for separately from the samples, and the box is tested for null before
    // its text is read.
    ASSERT_TRUE(waitFor([&] { return legend->box(0) && legend->box(0)->text() == str("temp: 23.5"); }));
    ASSERT_NE(legend->box(3), nullptr);
    EXPECT_EQ(legend->box(1)->text(), str("hum: 51"));
    EXPECT_EQ(legend->box(2)->text(), str("1: 1.5"));
    EXPECT_EQ(legend->box(3)->text(), str("2: 2.5"));
    legend->box(1)->click();
    EXPECT_FALSE(plot()->view()->seriesShown(1));
    EXPECT_TRUE(plot()->view()->seriesShown(0));
}

TEST_F(PlotWindowTest, ClearingTheReceiveAreaKeepsThePlotAndClearStartsOver) {
    ASSERT_NE(openPlot(), nullptr);
    deviceSends("x=1\r\nx=2\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("x") == 2; }));
    clickLink(1021);
    EXPECT_EQ(samplesOf("x"), 2u);
    clickPlot(IDC_PLOT_CLEAR);
    EXPECT_TRUE(plot()->samples().series().empty());
    EXPECT_EQ(plot()->legend()->box(0), nullptr);
    deviceSends("y=3\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("y") == 1; }));
    // The first sample after a clear is at time 0 again, and no column is left for x.
    EXPECT_EQ(plot()->samples().csv(), "time_s,y\n0.000,3\n");
}

TEST_F(PlotWindowTest, SavedImageIsThePlotAsPng) {
    ASSERT_NE(openPlot(), nullptr);
    deviceSends("s=1\r\ns=3\r\ns=2\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("s") == 3; }));
    const QString png = path(QStringLiteral("plot.png"));
    prompter.fileAnswers.push_back(png);
    clickPlot(IDC_PLOT_SAVE_IMAGE);
    const QImage image(png, "PNG");
    ASSERT_FALSE(image.isNull());
    // The image is in device pixels: at a ratio of 2, a 600 by 400 view gives 1200 by 800.
    EXPECT_EQ(image.size(), plot()->view()->size() * plot()->view()->devicePixelRatio());
    // The series' colour is in it.
    bool coloured = false;
    // Stops at the first pixel of exactly the series' colour; a blended shade does not count.
    for (int y = 0; y < image.height() && !coloured; ++y)
        for (int x = 0; x < image.width() && !coloured; ++x)
            coloured = image.pixelColor(x, y) == PlotView::seriesColour(0);
    EXPECT_TRUE(coloured);
}

TEST_F(PlotWindowTest, NoMoreThanSixteenSeriesAndTheNextNameIsSaid) {
    ASSERT_NE(openPlot(), nullptr);
    std::string line;
    // Seventeen names, s0 to s16, in one line: s15 is the sixteenth and last to be taken, s16 the
    // one refused.
    for (int i = 0; i < 17; ++i) line += "s" + std::to_string(i) + "=" + std::to_string(i) + " ";
    deviceSends(line + "\r\n");
    ASSERT_TRUE(waitFor([&] { return samplesOf("s15") == 1; }));
    EXPECT_EQ(plot()->samples().series().size(), 16u);
    EXPECT_TRUE(qobject_cast<QLabel*>(plot()->GetDlgItem(IDC_PLOT_STATUS))->text().contains(str("“s16”")));
}

}  // namespace
}  // namespace quillon::test
