#include "CRecvView.h"
#include "EditCommands.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

#include <memory>

namespace quillon {
namespace {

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
    const auto enabled = menuEnabled();
    ASSERT_EQ(enabled.size(), 8u);
    for (const auto& [command, on] : enabled)
        EXPECT_FALSE(on) << command;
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
