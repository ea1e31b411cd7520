// The window's repaints, held back to one a frame while changes stream in,
// are never lost: what changed last is painted without any further event.
#include "PaintPacer.h"
#include "WaitFor.h"

#include <QPainter>
#include <QWidget>
#include <gtest/gtest.h>

namespace quillon::test {
namespace {

class Counter : public QWidget {
public:
    using QWidget::QWidget;
    void set(int value) {
        m_value = value;
        update();
    }
    int painted = -1;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).drawText(rect(), QString::number(m_value));
        painted = m_value;
        ++paints;
    }

private:
    int m_value = 0;
};

TEST(PaintPacerTest, TheLastChangeOfABurstIsPaintedWithoutAnotherEvent) {
    QWidget window;
    auto* counter = new Counter(&window);
    counter->resize(100, 30);
    PaintPacer pacer(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitFor([&] { return counter->painted == 0; }));

    for (int i = 1; i <= 200; ++i) {
        counter->set(i);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(waitFor([&] { return counter->painted == 200; })) << counter->painted;
    // Nothing else is waiting to be painted afterwards.
    const int paints = counter->paints;
    QTest::qWait(3 * PaintPacer::kFrameMs);
    EXPECT_EQ(counter->paints, paints);
}

TEST(PaintPacerTest, AChangeAfterAQuietFrameIsPaintedAtOnce) {
    QWidget window;
    auto* counter = new Counter(&window);
    counter->resize(100, 30);
    PaintPacer pacer(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitFor([&] { return counter->painted == 0; }));
    QTest::qWait(2 * PaintPacer::kFrameMs);
    counter->set(7);
    // The repaint request is the only event waiting: handling it paints.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter->painted, 7);
}

}  // namespace
}  // namespace quillon::test
