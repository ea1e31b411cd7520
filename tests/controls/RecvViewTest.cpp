#include "CRecvView.h"
#include "Cp936.h"
#include "RecvScrollBar.h"
#include "EditCommands.h"
#include "RecvFindBar.h"
#include "RecvPainter.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillon {
namespace {

// The regions a widget is asked to paint.
class PaintedRegions : public QObject {
public:
    explicit PaintedRegions(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
};

// What the window shows of `widget`: the pixels in its backing store, where
// moved rows and partial repaints land (a grab() would paint afresh).
QImage shownPixels(QWidget* widget)
{
    QPaintDevice* device = widget->window()->backingStore()->paintDevice();
    if (device->devType() != QInternal::Image)
        return {};
    const QPoint at = widget->mapTo(widget->window(), QPoint(0, 0));
    return static_cast<QImage*>(device)->copy(QRect(at, widget->size()));
}

class RecvViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }

    RecvViewTest()
    {
        view.resize(400, 300);
        view.show();
    }

    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // The middle of cell `col` of visible row `row`.
    QPoint cellPoint(int row, int col) const
    {
        const QFontMetricsF metrics(view.font());
        return QPoint(int(2 + (col + 0.5) * metrics.horizontalAdvance(u'0')),
                      int((row + 0.5) * std::ceil(metrics.lineSpacing())));
    }

    // Cells [col, col + cells) of visible row `row`, without their outer
    // pixel left and right, where a neighbour's antialiased edge may fall.
    QRect cellsRect(int row, int col, int cells) const
    {
        const QFontMetricsF metrics(view.font());
        const qreal cell = metrics.horizontalAdvance(u'0');
        const int lineHeight = int(std::ceil(metrics.lineSpacing()));
        const int left = int(std::ceil(2 + col * cell)) + 1;
        const int right = int(std::floor(2 + (col + cells) * cell)) - 2;
        return QRect(QPoint(left, row * lineHeight), QPoint(right, (row + 1) * lineHeight - 1));
    }

    int inkIn(const QImage& image, const QRect& rect) const
    {
        const QColor base = view.palette().color(QPalette::Base);
        int ink = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                ink += image.pixelColor(x, y) != base;
        return ink;
    }

    std::map<int, bool> menuEnabled()
    {
        const std::unique_ptr<QMenu> menu(view.createContextMenu());
        std::map<int, bool> enabled;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                enabled[action->data().toInt()] = action->isEnabled();
        return enabled;
    }

    CRecvView view;
};

TEST_F(RecvViewTest, AppendedTextComesBackWhole)
{
    const QStringList pieces = {QStringLiteral("OK\r\n"), QStringLiteral("中文\r"),
                                QStringLiteral("\nline\x08x"), QStringLiteral("\rlone\nend")};
    QString all;
    for (const QString& piece : pieces) {
        view.appendText(piece);
        all += piece;
    }
    EXPECT_EQ(view.toPlainText(), all);
    EXPECT_EQ(view.textLength(), all.size());
    EXPECT_EQ(view.rowCount(), 5);   // OK / 中文 / linex / lone / end

    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), all);
    view.setSelection(2, 6);
    EXPECT_TRUE(view.OnCommand(EditCommand::Copy));
    EXPECT_EQ(clipboard(), QStringLiteral("\r\n中文"));
}

TEST_F(RecvViewTest, ClearEmptiesTheView)
{
    view.appendText(QStringLiteral("abc\r\n"));
    view.clearText();
    EXPECT_EQ(view.textLength(), 0);
    EXPECT_EQ(view.toPlainText(), QString());
    EXPECT_EQ(view.rowCount(), 1);
    view.appendText(QStringLiteral("x"));
    EXPECT_EQ(view.toPlainText(), QStringLiteral("x"));
}

TEST_F(RecvViewTest, MenuOverAnEmptyViewIsAllGreyed)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    // The items shared with the send area are greyed; the area's own
    // (stamps, pause, find, the encoding's submenu, the conversation's, the
    // plot) are there to be chosen.
    const std::set<int> own = {RecvCommand::Stamps,   RecvCommand::Pause,  RecvCommand::Find,
                               0,                     RecvCommand::ShowSent, RecvCommand::Frames,
                               RecvCommand::FrameSettings, RecvCommand::AutoReply, RecvCommand::Plot};
    const auto enabled = menuEnabled();
    ASSERT_EQ(enabled.size(), 8u + own.size());
    for (const auto& [command, on] : enabled)
        EXPECT_EQ(on, own.count(command) == 1) << command;
}

TEST_F(RecvViewTest, MenuOffersOnlyCopyAndSelectAll)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
    view.appendText(QStringLiteral("hello world"));
    view.setSelection(0, 5);
    auto enabled = menuEnabled();
    EXPECT_TRUE(enabled[EditCommand::Copy]);
    EXPECT_TRUE(enabled[EditCommand::SelectAll]);
    for (int command : {EditCommand::Undo, EditCommand::Cut, EditCommand::Paste, EditCommand::Clear,
                        EditCommand::PasteDec, EditCommand::PasteHex})
        EXPECT_FALSE(enabled[command]) << command;
    EXPECT_TRUE(view.OnCommand(EditCommand::SelectAll));
    EXPECT_FALSE(menuEnabled()[EditCommand::SelectAll]);
    // Commands that would change the text do nothing.
    for (int command : {EditCommand::Cut, EditCommand::Paste, EditCommand::Clear, EditCommand::PasteHex})
        view.OnCommand(command);
    EXPECT_EQ(view.toPlainText(), QStringLiteral("hello world"));
    EXPECT_FALSE(view.OnCommand(4242));
}

TEST_F(RecvViewTest, LongLinesWrapButCopyUnbroken)
{
    const QString line(1000, u'A');
    view.appendText(line);
    const int columns = view.columns();
    ASSERT_GT(columns, 10);
    EXPECT_EQ(view.rowCount(), (1000 + columns - 1) / columns);
    view.resize(200, 300);
    EXPECT_LT(view.columns(), columns);
    EXPECT_EQ(view.rowCount(), (1000 + view.columns() - 1) / view.columns());
    view.selectAll();
    view.copy();
    EXPECT_EQ(clipboard(), line);
}

TEST_F(RecvViewTest, MouseSelectsAndCtrlCCopies)
{
    view.appendText(QStringLiteral("hello world\r\nsecond line"));
    view.verticalScrollBar()->setValue(0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cellPoint(0, 6) - QPoint(4, 0));
    QTest::mouseMove(view.viewport(), cellPoint(1, 6) - QPoint(4, 0));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cellPoint(1, 6) - QPoint(4, 0));
    EXPECT_EQ(view.selectedText(), QStringLiteral("world\r\nsecond"));
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("world\r\nsecond"));
    // Past the end of a line the selection stops before its line break.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, cellPoint(0, 30));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, cellPoint(0, 30));
    EXPECT_EQ(view.selectionStart(), 11);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellPoint(1, 2));
    EXPECT_EQ(view.selectedText(), QStringLiteral("second"));
}

TEST_F(RecvViewTest, FollowsTheEnd)
{
    for (int i = 0; i < 200; ++i)
        view.appendText(QStringLiteral("line %1\r\n").arg(i));
    QScrollBar* bar = view.verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(0);
    view.appendText(QStringLiteral("more"));
    EXPECT_EQ(bar->value(), bar->maximum());
}

// While text streams in, the rows that stay in sight are moved, not painted
// again: an append paints its own rows, and the window shows what a full
// repaint would show.
TEST_F(RecvViewTest, AnAppendMovesTheRowsInSightAndPaintsOnlyItsOwn)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (int i = 0; i < 60; ++i)
        view.appendText(QStringLiteral("line %1\r\n").arg(i));
    PaintedRegions settled(view.viewport());
    ASSERT_TRUE(QTest::qWaitFor([&] { return settled.paints > 0; }));
    // Whatever else the appends left to paint (the scroll bar looks at its
    // changes once they are made, then asks for its repaint).
    const auto paintWhatIsLeft = [] {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    };
    paintWhatIsLeft();

    PaintedRegions viewPaints(view.viewport());
    PaintedRegions barPaints(view.verticalScrollBar());
    view.appendText(QStringLiteral("line 60\r\nline 61\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewPaints.paints > 0 && barPaints.paints > 0; }));
    paintWhatIsLeft();
    const int rowHeight = int(std::ceil(QFontMetricsF(view.font()).lineSpacing()));
    // The two new rows, the row the text now ends on, and the partly visible
    // one below them.
    EXPECT_GE(viewPaints.painted.boundingRect().top(), view.viewport()->height() - 4 * rowHeight);
    // Of the scroll bar, only where its thumb was and is.
    EXPECT_LT(barPaints.painted.boundingRect().height(), view.verticalScrollBar()->height() / 2);

    const QImage shownView = shownPixels(view.viewport());
    const QImage shownBar = shownPixels(view.verticalScrollBar());
    ASSERT_FALSE(shownView.isNull());
    view.viewport()->repaint();
    view.verticalScrollBar()->repaint();
    EXPECT_TRUE(shownView == shownPixels(view.viewport()));
    EXPECT_TRUE(shownBar == shownPixels(view.verticalScrollBar()));
}

// The view's scroll bar paints itself band by band; it must look like the
// toolkit's own, at rest and with a part pressed.
struct BarLook {
    const char* name;
    int value;
    enum Press { None, AddArrow, Thumb } press;
};

std::ostream& operator<<(std::ostream& os, const BarLook& look) { return os << look.name; }

class RecvScrollBarLooks : public ::testing::TestWithParam<BarLook> {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
};

TEST_P(RecvScrollBarLooks, AsTheToolkitsOwnBar)
{
    const BarLook& look = GetParam();
    RecvScrollBar ours;
    QScrollBar toolkits(Qt::Vertical);
    QImage images[2];
    QScrollBar* bars[2] = {&ours, &toolkits};
    for (int i = 0; i < 2; ++i) {
        QScrollBar* bar = bars[i];
        // Taller than the raster engine's threshold for helper threads, and
        // than several bands.
        bar->resize(16, 500);
        bar->setRange(0, 300);
        bar->setPageStep(40);
        bar->setValue(look.value);
        bar->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = option.sliderValue = bar->value();
        option.pageStep = bar->pageStep();
        option.singleStep = bar->singleStep();
        const auto centre = [&](QStyle::SubControl part) {
            return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar).center();
        };
        if (look.press == BarLook::AddArrow)
            QTest::mousePress(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarAddLine));
        else if (look.press == BarLook::Thumb)
            QTest::mousePress(bar, Qt::LeftButton, {}, centre(QStyle::SC_ScrollBarSlider));
        images[i] = bar->grab().toImage();
        if (look.press != BarLook::None)
            QTest::mouseRelease(bar, Qt::LeftButton);
    }
    EXPECT_EQ(ours.value(), toolkits.value());
    EXPECT_TRUE(images[0] == images[1]);
}

INSTANTIATE_TEST_SUITE_P(Table, RecvScrollBarLooks, ::testing::Values(
    BarLook{"AtTheTop", 0, BarLook::None},
    BarLook{"InTheMiddle", 150, BarLook::None},
    BarLook{"AtTheEnd", 300, BarLook::None},
    BarLook{"ArrowPressed", 150, BarLook::AddArrow},
    BarLook{"ThumbPressed", 150, BarLook::Thumb}),
    [](const ::testing::TestParamInfo<BarLook>& row) { return std::string(row.param.name); });

// The find bar sits below the rows, never over the last one; the matches in
// sight are marked, the current one apart; Esc closes the bar and gives the
// rows their room back.
TEST_F(RecvViewTest, TheFindBarMarksTheMatchesBelowTheRows)
{
    view.appendText(QStringLiteral("ab OK cd ok\r\nlast line"));
    const int fullHeight = view.viewport()->height();
    view.openFind();
    ASSERT_TRUE(view.findOpen());
    QApplication::processEvents();
    EXPECT_LE(view.viewport()->geometry().bottom(), view.findBar()->geometry().top());
    EXPECT_LT(view.viewport()->height(), fullHeight);
    QTest::keyClicks(view.findBar()->field(), QStringLiteral("ok"));
    ASSERT_TRUE(view.findCounted());
    EXPECT_EQ(view.findCount(), QStringLiteral("1/2"));
    EXPECT_EQ(view.findCurrent(), 3);

    const QImage image = view.viewport()->grab().toImage();
    const auto ground = [&](int col) { return image.pixelColor(cellsRect(0, col, 1).topLeft()); };
    EXPECT_EQ(ground(3), RecvPainter::kCurrentMatch);
    EXPECT_EQ(ground(4), RecvPainter::kCurrentMatch);
    EXPECT_EQ(ground(9), RecvPainter::kMatch);
    EXPECT_EQ(ground(10), RecvPainter::kMatch);
    EXPECT_EQ(ground(0), view.palette().color(QPalette::Base));

    QTest::keyClick(view.findBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(view.findOpen());
    EXPECT_EQ(view.viewport()->height(), fullHeight);
    const QImage closed = view.viewport()->grab().toImage();
    EXPECT_EQ(closed.pixelColor(cellsRect(0, 3, 1).topLeft()), view.palette().color(QPalette::Base));
}

TEST_F(RecvViewTest, ControlCharactersAreVisible)
{
    const auto inkInFirstCell = [this](const QString& text) {
        view.clearText();
        view.appendText(text);
        const QImage image = view.viewport()->grab().toImage();
        const QColor base = view.palette().color(QPalette::Base);
        const QRect cell(2, 0, int(QFontMetricsF(view.font()).horizontalAdvance(u'0')),
                         int(QFontMetricsF(view.font()).lineSpacing()));
        int ink = 0;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                ink += image.pixelColor(x, y) != base;
        return ink;
    };
    EXPECT_EQ(inkInFirstCell(QStringLiteral(" ")), 0);
    EXPECT_GT(inkInFirstCell(QStringLiteral("\x08")), 0);
    EXPECT_GT(inkInFirstCell(QStringLiteral("\x7F")), 0);
}

// Every character of code page 936 is drawn, with ink, in the two cells its
// two bytes take. WenQuanYi Micro Hei holds empty outlines for a few of them
// (℃ among them), which other fonts must draw.
TEST_F(RecvViewTest, EveryDoubleByteCharacterIsDrawnInItsTwoCells)
{
    constexpr int kPerRow = 16;
    int drawn = 0;
    QStringList blank;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        std::vector<std::pair<int, char16_t>> codes;   // this lead byte's characters
        QString text;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            const char bytes[] = {char(lead), char(trail)};
            const std::u16string c = decodeCp936(std::string_view(bytes, 2));
            if (c.size() != 1 || c[0] == u'\uFFFD')
                continue;   // no character at this code
            if (!codes.empty() && codes.size() % kPerRow == 0)
                text += u'\n';
            codes.emplace_back(lead << 8 | trail, c[0]);
            text += QChar(c[0]);
        }
        view.clearText();
        view.appendText(text);
        const QImage image = view.viewport()->grab().toImage();
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (QChar(codes[i].second).isSpace())
                continue;   // A1A1, the ideographic space, is blank by nature
            if (inkIn(image, cellsRect(int(i / kPerRow), int(i % kPerRow) * 2, 2)) > 0)
                ++drawn;
            else
                blank << QString::number(codes[i].first, 16).toUpper();
        }
    }
    EXPECT_GT(drawn, 21000);
    EXPECT_TRUE(blank.isEmpty()) << blank.size() << " codes blank: " << blank.first(std::min<qsizetype>(40, blank.size())).join(u' ').toStdString();
}

// A device's table lines up by bytes: a reading with its unit, and a line of
// double-byte symbols, put the bar after them in the same column as the same
// number of ASCII digits do.
TEST_F(RecvViewTest, ColumnsLineUpByBytes)
{
    const struct {
        const char16_t* text;
        int bytes;
    } rows[] = {{u"25.6℃", 6}, {u"①№°‰【℃￥※§", 18}};
    for (const auto& row : rows) {
        const QString text = QString::fromUtf16(row.text);
        ASSERT_EQ(int(encodeCp936(std::u16string_view(row.text)).size()), row.bytes);
        view.clearText();
        view.appendText(text + u'|' + QStringLiteral("\r\n") + QString(row.bytes, u'0') + u'|');
        const QImage image = view.viewport()->grab().toImage();
        const QRect barInRow0 = cellsRect(0, row.bytes, 1);
        const QRect barInRow1 = cellsRect(1, row.bytes, 1);
        EXPECT_GT(inkIn(image, barInRow0), 0) << text.toStdString();
        EXPECT_TRUE(image.copy(barInRow0) == image.copy(barInRow1)) << text.toStdString();
        // Every character of the text has ink of its own in its cells.
        int col = 0;
        for (const QChar c : text) {
            const int cells = int(encodeCp936(std::u16string_view(reinterpret_cast<const char16_t*>(&c), 1)).size());
            EXPECT_GT(inkIn(image, cellsRect(0, col, cells)), 0) << text.toStdString() << " at cell " << col;
            col += cells;
        }
    }
}

// The pinyin letters with a tone mark over ü or another vowel are whole: the
// letter's body is drawn, not the tone mark alone.
TEST_F(RecvViewTest, PinyinLettersAreDrawnWhole)
{
    const QString letters = QStringLiteral("ǎǐǒǔǖǘǚǜüē");
    view.appendText(letters);
    const QImage image = view.viewport()->grab().toImage();
    for (int i = 0; i < letters.size(); ++i) {
        QRect lowerHalf = cellsRect(0, 2 * i, 2);
        lowerHalf.setTop(lowerHalf.center().y());
        EXPECT_GT(inkIn(image, lowerHalf), 0) << QString(letters[i]).toStdString();
    }
}

TEST_F(RecvViewTest, KeepsOnlyTheNewest64MiB)
{
    const qint64 piece = qint64(1) << 20;
    qint64 appended = 0;
    for (int i = 0; i < 65; ++i) {
        view.appendText(QString(qsizetype(piece), QChar(u'a' + i % 26)));
        appended += piece;
    }
    view.appendText(QStringLiteral("THE END"));
    appended += 7;
    ASSERT_EQ(view.textLength(), CRecvView::kMaxTextLength);
    // The oldest text went: what is left starts inside the second piece.
    const qint64 firstKept = appended - CRecvView::kMaxTextLength;
    view.setSelection(0, 1);
    EXPECT_EQ(view.selectedText(), QString(QChar(u'a' + int(firstKept / piece) % 26)));
    view.setSelection(view.textLength() - 8, view.textLength());
    EXPECT_EQ(view.selectedText(), QStringLiteral("zTHE END").replace(0, 1, QChar(u'a' + 64 % 26)));
    // The rows after the drop keep their breaks: the first row begins where
    // the dropped text left off in its row.
    const qint64 columns = view.columns();
    EXPECT_EQ(view.rowCount(), (firstKept % columns + CRecvView::kMaxTextLength + columns - 1) / columns);
}

} // namespace
} // namespace quillon
