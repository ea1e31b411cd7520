#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "MainWindowTestSupport.h"
#include "SplitterControl.h"
#include "WaitFor.h"

#include <QDialog>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <map>

namespace quillon::test {
namespace {

// Each layout rectangle and the control it is captured from; the bar 1017
// takes the rectangle of its placeholder 1015.
const std::pair<int, QRect LayoutRects::*> kCaptured[] = {
    {1001, &LayoutRects::m_rcInitRecv},      {1014, &LayoutRects::m_rcInitSend},
    {1018, &LayoutRects::m_rcInitSendBtn},   {1050, &LayoutRects::m_rcInitSendCount},
    {1053, &LayoutRects::m_rcInitRecvCount}, {1056, &LayoutRects::m_rcInitResetAll},
    {1055, &LayoutRects::m_rcInitResetRecv}, {1052, &LayoutRects::m_rcInitResetSend},
    {1015, &LayoutRects::m_rcInitSplitter},  {1067, &LayoutRects::m_rcInitStatus},
};

// The main window shown, so that size changes reach it as they do on a
// desktop.
class MainWindowLayoutTest : public MainWindowTest {
protected:
    void SetUp() override {
        create();
        initial = dlg->m_layout.m_rc;
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
        ASSERT_TRUE(waitFor([&] { return dlg->size() == dlg->minimumSize().expandedTo(initialClient()); }));
    }

    QSize initialClient() const { return initial.m_rcInitClient.size(); }

    void resizeTo(const QSize& size) {
        dlg->resize(size);
        ASSERT_TRUE(waitFor([&] { return dlg->size() == size; })) << "size " << size.width() << "x" << size.height();
        QCoreApplication::processEvents();
    }

    CSplitterControl& bar() { return dlg->m_layout.m_wndSplitter; }
    int barCentre() { return bar().y() + bar().height() / 2; }

    // The user drags the bar with the mouse: press on it, move `by` pixels
    // down (up if negative), release there.
    void dragBar(int by) {
        const QPoint start(bar().width() / 2, bar().height() / 2);
        QTest::mousePress(&bar(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(&bar(), start + QPoint(0, by / 2));
        QTest::mouseMove(&bar(), start + QPoint(0, by));
        QTest::mouseRelease(&bar(), Qt::LeftButton, Qt::NoModifier, start + QPoint(0, by));
    }

    // Every control by its id (labels and group boxes by their place), with
    // where it is now.
    std::map<QString, QRect> controls() const {
        std::map<QString, QRect> all;
        for (const QWidget* w : dlg->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!w->isWindow() && !w->objectName().isEmpty())
                all[w->objectName() + QStringLiteral("@") + QString::number(w->y() * 10000 + w->x())] = w->geometry();
        return all;
    }
    std::map<int, QRect> moving() const {
        std::map<int, QRect> all;
        for (int id : {1001, 1014, 1018, 1050, 1053, 1056, 1055, 1052, 1017, 1067}) all[id] = item(id)->geometry();
        return all;
    }

    LayoutRects initial;
};

TEST_F(MainWindowLayoutTest, CapturesTheTemplateLayoutAndCreatesTheBarOverThePlaceholder) {
    EXPECT_EQ(initial.m_rcInitClient.topLeft(), QPoint(0, 0));
    EXPECT_FALSE(initial.m_rcInitClient.isEmpty());
    QDialog templateOnly;
    buildDialog(templateOnly, dialogTemplate102());
    for (const auto& [id, rect] : kCaptured)
        EXPECT_EQ(initial.*rect, dlgItem(&templateOnly, id)->geometry()) << id;

    // Created 5 pixels high at the placeholder's top; the placeholder stays hidden.
    const QRect placeholder = initial.m_rcInitSplitter;
    EXPECT_EQ(item(1017), &bar());
    EXPECT_TRUE(bar().isVisible());
    EXPECT_TRUE(item(1015)->isHidden());
    EXPECT_EQ(bar().orientation(), CSplitterControl::SPLIT_HORIZONTAL);
    EXPECT_EQ(bar().minPos(), placeholder.top() + 2 - 400);
    EXPECT_EQ(bar().maxPos(), placeholder.top() + 2 + 120);
}

TEST_F(MainWindowLayoutTest, EnlargingMovesEveryRowAsListedAndNothingInTheLeftColumn) {
    const std::map<QString, QRect> before = controls();
    resizeTo(initialClient() + QSize(100, 50));

    struct Row {
        int id;
        const char* name;
        QRect LayoutRects::*rect;
        QMargins moved;  // left, top, right, bottom change
    };
    const Row rows[] = {
        {1001, "receive area grows in width and height", &LayoutRects::m_rcInitRecv, QMargins(0, 0, 100, 50)},
        {1014, "send area grows in width and moves down", &LayoutRects::m_rcInitSend, QMargins(0, 50, 100, 50)},
        {1018, "send button follows the corner", &LayoutRects::m_rcInitSendBtn, QMargins(100, 50, 100, 50)},
        {1050, "send counter moves down", &LayoutRects::m_rcInitSendCount, QMargins(0, 50, 0, 50)},
        {1053, "receive counter moves down", &LayoutRects::m_rcInitRecvCount, QMargins(0, 50, 0, 50)},
        {1056, "reset-all link moves down", &LayoutRects::m_rcInitResetAll, QMargins(0, 50, 0, 50)},
        {1055, "receive reset link moves down", &LayoutRects::m_rcInitResetRecv, QMargins(0, 50, 0, 50)},
        {1052, "send reset link moves down", &LayoutRects::m_rcInitResetSend, QMargins(0, 50, 0, 50)},
        {1017, "splitter bar grows in width and moves down", &LayoutRects::m_rcInitSplitter, QMargins(0, 50, 100, 50)},
        {1067, "bottom line grows in width and moves down", &LayoutRects::m_rcInitStatus, QMargins(0, 50, 100, 50)},
    };
    for (const Row& row : rows) {
        const QRect r = initial.*row.rect;
        const QRect expected(QPoint(r.left() + row.moved.left(), r.top() + row.moved.top()),
                             QPoint(r.right() + row.moved.right(), r.bottom() + row.moved.bottom()));
        EXPECT_EQ(item(row.id)->geometry(), expected) << row.name;
    }

    // Everything else, the four group boxes and what they hold, stays.
    const std::map<QString, QRect> after = controls();
    for (const auto& [name, rect] : before) {
        const int id = name.section(u'@', 0, 0).toInt();
        if (std::any_of(std::begin(rows), std::end(rows), [id](const Row& row) { return row.id == id; })) continue;
        ASSERT_TRUE(after.count(name)) << name.toStdString();
        EXPECT_EQ(after.at(name), rect) << name.toStdString();
    }
}

TEST_F(MainWindowLayoutTest, DraggingTheBarMovesItsThreeNeighbours) {
    const std::map<int, QRect> before = moving();
    const int centre = barCentre();
    dragBar(30);

    EXPECT_EQ(barCentre(), centre + 30);
    const QRect recv = before.at(1001);
    const QRect send = before.at(1014);
    const QRect button = before.at(1018);
    EXPECT_EQ(item(1001)->geometry(), recv.adjusted(0, 0, 0, 30)) << "receive area's bottom";
    EXPECT_EQ(item(1014)->geometry(), send.adjusted(0, 30, 0, 0)) << "send area's top";
    EXPECT_EQ(item(1018)->geometry(), button.adjusted(0, 30, 0, 0)) << "send button's top";
    for (int id : {1050, 1053, 1056, 1055, 1052, 1067}) EXPECT_EQ(item(id)->geometry(), before.at(id)) << id;
}

TEST_F(MainWindowLayoutTest, AResizeAfterADragReturnsToTheInitialSplit) {
    dragBar(-60);
    resizeTo(dlg->size() + QSize(0, 20));

    const int dy = dlg->height() - initialClient().height();
    const int dx = dlg->width() - initialClient().width();
    EXPECT_EQ(item(1001)->geometry().bottom(), initial.m_rcInitRecv.bottom() + dy);
    EXPECT_EQ(item(1014)->geometry().top(), initial.m_rcInitSend.top() + dy);
    EXPECT_EQ(item(1018)->geometry().top(), initial.m_rcInitSendBtn.top() + dy);
    // The bar takes the placeholder's rectangle, shifted with the bottom edge.
    EXPECT_EQ(bar().geometry(), initial.m_rcInitSplitter.adjusted(0, dy, dx, dy));
}

TEST_F(MainWindowLayoutTest, DragsAndResizesEndingAtASizeRestoreItsLayout) {
    const QSize start = dlg->size();
    const std::map<int, QRect> atStart = moving();

    dragBar(40);
    resizeTo(start + QSize(150, 90));
    dragBar(-200);
    resizeTo(start + QSize(30, 0));
    dragBar(15);
    resizeTo(start);
    EXPECT_EQ(moving(), atStart);

    // A size message at the captured client size puts every control back on
    // its layout rectangle, the bar on the placeholder's.
    dragBar(25);
    dlg->m_layout.OnSize(initialClient().width(), initialClient().height());
    for (const auto& [id, rect] : kCaptured) {
        const int moved = id == 1015 ? 1017 : id;
        EXPECT_EQ(item(moved)->geometry(), initial.*rect) << moved;
    }
}

TEST_F(MainWindowLayoutTest, TheFrameIsNeverSmallerThanTheMinimum) {
    // The minimum bounds the frame: the client minimum leaves room for it.
    const QMargins frame = dlg->windowHandle()->frameMargins();
    EXPECT_EQ(dlg->minimumSize().grownBy(frame), QSize(629, 730));

    dlg->resize(500, 500);
    ASSERT_TRUE(waitFor([&] { return dlg->frameGeometry().size() == QSize(629, 730); }));
    // As small as it may be, the window still holds every moved control.
    for (const auto& [id, rect] : moving()) EXPECT_TRUE(dlg->rect().contains(rect)) << id;
}

}  // namespace
}  // namespace quillon::test
