#include "SplitterControl.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <vector>

namespace quillon {
namespace {

// A bar on a shown owner window, and the mouse as the toolkit delivers it to
// the bar while the left button is held: every event goes to the bar,
// wherever the mouse is.
struct Rig {
    explicit Rig(const QRect& rect)
    {
        owner.resize(400, 400);
        owner.show();
        bar.Create(rect, &owner, 1017);
        QObject::connect(&bar, &CSplitterControl::dragged, [this](const NMSPLITTER& nm) {
            notes.push_back(nm);
            buttonHeldAtNotice.push_back(buttonHeld);
        });
    }

    bool vertical() const { return bar.orientation() == CSplitterControl::SPLIT_VERTICAL; }

    // Centre line along the bar's moving axis, in the owner's coordinates.
    int centre() const
    {
        const QRect r = bar.geometry();
        return vertical() ? r.left() + r.width() / 2 : r.top() + r.height() / 2;
    }

    // A point `offset` pixels along the moving axis from the bar's centre
    // line, in the bar's coordinates.
    QPoint along(int offset) const
    {
        const QPoint mid(bar.width() / 2, bar.height() / 2);
        return vertical() ? mid + QPoint(offset, 0) : mid + QPoint(0, offset);
    }

    void send(QEvent::Type type, const QPoint& pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(pos), QPointF(bar.mapToGlobal(pos)), button, held, Qt::NoModifier);
        QApplication::sendEvent(&bar, &event);
    }

    void press()
    {
        buttonHeld = true;
        send(QEvent::MouseButtonPress, along(0), Qt::LeftButton, Qt::LeftButton);
    }
    void moveTo(int offset) { send(QEvent::MouseMove, along(offset), Qt::NoButton, Qt::LeftButton); }
    void release(int offset)
    {
        send(QEvent::MouseButtonRelease, along(offset), Qt::LeftButton, Qt::NoButton);
        buttonHeld = false;
    }
    // Press on the centre line, move through `path` and release at its end.
    void drag(const std::vector<int>& path)
    {
        press();
        for (int offset : path)
            moveTo(offset);
        release(path.empty() ? 0 : path.back());
    }

    bool markShown() const { return bar.trackMark() && bar.trackMark()->isVisible(); }
    // Where the mark stands: the line between its two lines, owner coordinates.
    int markLine() const
    {
        const QRect mark = bar.trackMark()->geometry();
        return vertical() ? mark.left() + 1 : mark.top() + 1;
    }

    QWidget owner;
    CSplitterControl bar;
    std::vector<NMSPLITTER> notes;
    std::vector<bool> buttonHeldAtNotice;
    bool buttonHeld = false;
};

const QRect kWide(10, 100, 240, 3);

class SplitterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }
};

TEST_F(SplitterTest, TheRectangleDecidesOrientationThicknessAndCursor)
{
    struct Case {
        const char* name;
        QRect rect;
        int orientation;
        QRect created;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {"wide 240 x 3", QRect(10, 20, 240, 3), CSplitterControl::SPLIT_HORIZONTAL, QRect(10, 20, 240, 5),
         Qt::SizeVerCursor},
        {"tall 3 x 240", QRect(10, 20, 3, 240), CSplitterControl::SPLIT_VERTICAL, QRect(10, 20, 5, 240),
         Qt::SizeHorCursor},
        {"square 40 x 40", QRect(10, 20, 40, 40), CSplitterControl::SPLIT_HORIZONTAL, QRect(10, 20, 40, 5),
         Qt::SizeVerCursor},
    };
    for (const Case& c : cases) {
        Rig rig(c.rect);
        EXPECT_EQ(rig.bar.orientation(), c.orientation) << c.name;
        EXPECT_EQ(rig.bar.geometry(), c.created) << c.name;
        EXPECT_EQ(rig.bar.parentWidget(), &rig.owner) << c.name;
        EXPECT_TRUE(rig.bar.isVisible()) << c.name;
        EXPECT_EQ(rig.bar.objectName(), QStringLiteral("1017")) << c.name;
        // The size cursor is the bar's own, with no drag in progress.
        EXPECT_TRUE(rig.bar.testAttribute(Qt::WA_SetCursor)) << c.name;
        EXPECT_EQ(rig.bar.cursor().shape(), c.cursor) << c.name;
        // An empty range at the centre line until SetDragRange.
        EXPECT_EQ(rig.bar.minPos(), rig.centre()) << c.name;
        EXPECT_EQ(rig.bar.maxPos(), rig.centre()) << c.name;
    }
}

TEST_F(SplitterTest, PaintsARaisedFrameAroundTheBarColour)
{
    Rig rig(kWide);
    const QImage image = rig.bar.grab().toImage();
    const int x = image.width() / 2;
    EXPECT_EQ(image.pixel(x, 0), rig.bar.palette().color(QPalette::Light).rgb());
    EXPECT_EQ(image.pixelColor(x, 1), QColor(200, 200, 200));
    EXPECT_EQ(image.pixelColor(x, 2), QColor(200, 220, 220));
    EXPECT_EQ(image.pixelColor(x, 3), QColor(200, 200, 200));
    EXPECT_EQ(image.pixel(x, 4), rig.bar.palette().color(QPalette::Dark).rgb());
}

TEST_F(SplitterTest, PressAndReleaseWithoutMotionNotifiesZeroBeforeTheButtonIsUp)
{
    Rig rig(kWide);
    rig.bar.SetDragRange(50, 50);
    const QRect before = rig.bar.geometry();

    rig.press();
    EXPECT_TRUE(rig.bar.isDragging());
    ASSERT_TRUE(rig.markShown());
    // Two lines either side of the centre line, as long as the bar.
    EXPECT_EQ(rig.bar.trackMark()->geometry(), QRect(10, 101, 240, 3));
    rig.release(0);

    EXPECT_FALSE(rig.bar.isDragging());
    EXPECT_FALSE(rig.markShown());
    EXPECT_EQ(rig.bar.geometry(), before);
    ASSERT_EQ(rig.notes.size(), 1u);
    EXPECT_EQ(rig.notes[0].nDelta, 0);
    EXPECT_EQ(rig.notes[0].hdr.code, 0x401u);
    EXPECT_EQ(rig.notes[0].hdr.idFrom, 1017u);
    EXPECT_EQ(rig.notes[0].hdr.hwndFrom, &rig.bar);
    EXPECT_TRUE(rig.buttonHeldAtNotice[0]) << "the owner hears of the drop while the release is handled";
}

TEST_F(SplitterTest, TheMarkAndTheDropStopAtTheLimits)
{
    struct Case {
        const char* name;
        QRect rect;
        std::vector<int> path;  // pixels from the centre line; the button comes up at the last
        int delta;              // where the mark and the bar end
    };
    // Range: 40 before the centre line, 30 after it.
    const Case cases[] = {
        {"horizontal, down past the limit", kWide, {10, 100}, 30},
        {"horizontal, up past the limit", kWide, {-100}, -40},
        {"horizontal, out and back inside", kWide, {100, 20}, 20},
        {"vertical, right past the limit", QRect(100, 10, 3, 240), {100}, 30},
        {"vertical, left inside the range", QRect(100, 10, 3, 240), {-25}, -25},
    };
    for (const Case& c : cases) {
        Rig rig(c.rect);
        rig.bar.SetDragRange(40, 30);
        const int line = rig.centre();
        rig.press();
        for (int offset : c.path)
            rig.moveTo(offset);
        ASSERT_TRUE(rig.markShown()) << c.name;
        EXPECT_EQ(rig.markLine(), line + c.delta) << c.name;
        rig.release(c.path.back());

        ASSERT_EQ(rig.notes.size(), 1u) << c.name;
        EXPECT_EQ(rig.notes[0].nDelta, c.delta) << c.name;
        EXPECT_EQ(rig.centre(), line + c.delta) << c.name;
        EXPECT_EQ(rig.vertical() ? rig.bar.y() : rig.bar.x(), 10) << c.name << ": the other axis stays";
    }
}

TEST_F(SplitterTest, WithoutADragRangeEveryMoveClampsToTheCreationLine)
{
    Rig rig(kWide);
    const int creationLine = rig.centre();

    rig.drag({60, -30, 15});
    ASSERT_EQ(rig.notes.size(), 1u);
    EXPECT_EQ(rig.notes[0].nDelta, 0);
    EXPECT_EQ(rig.centre(), creationLine);

    // Moved by its owner, the bar still goes back to where it was created.
    rig.bar.move(rig.bar.x(), rig.bar.y() + 10);
    rig.drag({5});
    ASSERT_EQ(rig.notes.size(), 2u);
    EXPECT_EQ(rig.notes[1].nDelta, -10);
    EXPECT_EQ(rig.centre(), creationLine);
}

TEST_F(SplitterTest, OnlyACompletedLeftButtonDragNotifies)
{
    Rig rig(kWide);
    rig.bar.SetDragRange(50, 50);
    const QRect before = rig.bar.geometry();

    // A release with no drag in progress.
    rig.release(10);
    // The right button does not drag.
    rig.send(QEvent::MouseButtonPress, rig.along(0), Qt::RightButton, Qt::RightButton);
    rig.send(QEvent::MouseMove, rig.along(20), Qt::NoButton, Qt::RightButton);
    rig.send(QEvent::MouseButtonRelease, rig.along(20), Qt::RightButton, Qt::NoButton);
    EXPECT_FALSE(rig.bar.isDragging());

    // The button came up where the bar did not see it: the next move ends
    // the drag as if it had not begun.
    rig.press();
    rig.moveTo(20);
    rig.send(QEvent::MouseMove, rig.along(30), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(rig.bar.isDragging());
    EXPECT_FALSE(rig.markShown());
    rig.release(30);

    // Its window gives way to another one (a message box comes up).
    rig.press();
    rig.moveTo(20);
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&rig.owner, &deactivate);
    EXPECT_FALSE(rig.bar.isDragging());
    EXPECT_FALSE(rig.markShown());
    rig.release(20);

    // Hidden in the middle of a drag.
    rig.press();
    rig.moveTo(20);
    rig.bar.hide();
    EXPECT_FALSE(rig.bar.isDragging());
    EXPECT_FALSE(rig.markShown());
    rig.bar.show();
    rig.release(20);

    EXPECT_TRUE(rig.notes.empty());
    EXPECT_EQ(rig.bar.geometry(), before);
}

TEST_F(SplitterTest, ResizeNeighbourHeightMovesOneEdge)
{
    struct Case {
        const char* name;
        int delta;
        int edge;
        QRect expected;
    };
    const Case cases[] = {
        {"bottom edge down", 30, CSplitterControl::SPLIT_EDGE_BOTTOM, QRect(20, 40, 100, 80)},
        {"bottom edge up", -30, CSplitterControl::SPLIT_EDGE_BOTTOM, QRect(20, 40, 100, 20)},
        {"top edge up", 30, CSplitterControl::SPLIT_EDGE_TOP, QRect(20, 10, 100, 80)},
        {"top edge down", -30, CSplitterControl::SPLIT_EDGE_TOP, QRect(20, 70, 100, 20)},
        {"no such edge", 30, 1, QRect(20, 40, 100, 50)},
    };
    for (const Case& c : cases) {
        QWidget owner;
        QWidget neighbour(&owner);
        neighbour.setGeometry(20, 40, 100, 50);
        CSplitterControl::ResizeNeighbourHeight(&neighbour, c.delta, c.edge);
        EXPECT_EQ(neighbour.geometry(), c.expected) << c.name;
    }
    QWidget window;
    window.setGeometry(20, 40, 100, 50);
    CSplitterControl::ResizeNeighbourHeight(&window, 30, CSplitterControl::SPLIT_EDGE_BOTTOM);
    EXPECT_EQ(window.geometry().size(), QSize(100, 50)) << "a window without a parent stays as it is";
    CSplitterControl::ResizeNeighbourHeight(nullptr, 30, CSplitterControl::SPLIT_EDGE_BOTTOM);
}

} // namespace
} // namespace quillon
