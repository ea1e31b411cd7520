// The line-control group on an open port: DTR and RTS, the break and the
// lamps, under the modem shim (a driver with modem lines over the
// pseudo-terminal) and on the pseudo-terminal as it is.
#include "LineIndicator.h"
#include "MainWindowTestSupport.h"
#include "ModemShim.h"
#include "WaitFor.h"

#include <QGroupBox>
#include <QTest>
#include <cerrno>
#include <chrono>
#include <sys/ioctl.h>

namespace quillon::test {
namespace {

using Changes = std::vector<std::string>;

class LineControlTest : public MainWindowTest {
protected:
    void SetUp() override {
        tree.addPty("ttyV0");
        create();
        dlg->show();
    }
    void TearDown() override {
        dlg.reset();
        shim::setDriver(shim::Driver::None);
    }
    void openPort(shim::Driver driver, int inputs = 0) {
        shim::setDriver(driver);
        shim::setInputLines(inputs);
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_TRUE(dlg->m_bPortOpen);
    }
    void closePort() {
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_FALSE(dlg->m_bPortOpen);
    }
    LineIndicator* lamp(int id) const { return qobject_cast<LineIndicator*>(item(id)); }
    // "CTS DCD" for the lamps lit, "-" for none; "grey" while they are greyed.
    QString lamps() const {
        QStringList lit;
        bool enabled = false;
        for (int id : {1073, 1074, 1075, 1076}) {
            enabled |= lamp(id)->isEnabled();
            if (lamp(id)->isLit()) lit << lamp(id)->text();
        }
        if (!enabled) return lit.isEmpty() ? QStringLiteral("grey") : QStringLiteral("grey, lit ") + lit.join(u' ');
        return lit.isEmpty() ? QStringLiteral("-") : lit.join(u' ');
    }
    bool lampsShow(const char* expected) {
        return waitFor([&] { return lamps() == QString::fromUtf8(expected); });
    }
};

TEST_F(LineControlTest, AtStartBothLinesAreTickedAndTheBreakAndLampsAreGreyed) {
    EXPECT_TRUE(check(1070)->isChecked());
    EXPECT_TRUE(check(1071)->isChecked());
    EXPECT_TRUE(check(1070)->isEnabled());
    EXPECT_FALSE(button(1072)->isEnabled());
    EXPECT_EQ(lamps(), QStringLiteral("grey"));
    EXPECT_EQ(qobject_cast<QGroupBox*>(item(1069))->title(), str("线路控制"));
}

TEST_F(LineControlTest, TheOpeningSetsEachLineAsItsBoxSays) {
    struct Case {
        const char* name;
        bool dtr, rts;
        Changes expected;
    };
    const Case cases[] = {
        {"both ticked", true, true, {"dtr on", "rts on"}},
        {"DTR only", true, false, {"dtr on", "rts off"}},
        {"RTS only", false, true, {"rts on", "dtr off"}},
        {"neither", false, false, {"dtr off", "rts off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clicks while closed only tick the boxes.
        if (check(1070)->isChecked() != c.dtr) QTest::mouseClick(check(1070), Qt::LeftButton);
        if (check(1071)->isChecked() != c.rts) QTest::mouseClick(check(1071), Qt::LeftButton);
        openPort(shim::Driver::Full);
        EXPECT_EQ(shim::changes(), c.expected);
        closePort();
        EXPECT_EQ(shim::changes(), c.expected) << "the close changes no line";
    }
}

TEST_F(LineControlTest, AClickWhileOpenSetsItsLineAtOnce) {
    openPort(shim::Driver::Full);
    QTest::mouseClick(check(1070), Qt::LeftButton);
    QTest::mouseClick(check(1071), Qt::LeftButton);
    QTest::mouseClick(check(1070), Qt::LeftButton);
    EXPECT_EQ(shim::changes(), (Changes{"dtr on", "rts on", "dtr off", "rts off", "dtr on"}));
    EXPECT_EQ(shim::lines() & (TIOCM_DTR | TIOCM_RTS), TIOCM_DTR);
}

TEST_F(LineControlTest, TheBreakLastsItsTimeAndASecondPressMeanwhileIsIgnored) {
    openPort(shim::Driver::Full);
    ASSERT_TRUE(button(1072)->isEnabled());
    QTest::mouseClick(button(1072), Qt::LeftButton);
    EXPECT_TRUE(shim::inBreak()) << "the break starts at the press";
    QTest::mouseClick(button(1072), Qt::LeftButton);
    ASSERT_TRUE(waitFor([] { return !shim::inBreak(); }));

    std::vector<shim::Call> breaks;
    for (const shim::Call& c : shim::calls())
        if (c.what.rfind("break", 0) == 0) breaks.push_back(c);
    ASSERT_EQ(breaks.size(), 2u);
    EXPECT_EQ(breaks[0].what, "break on");
    EXPECT_EQ(breaks[1].what, "break off");
    const auto held = std::chrono::duration_cast<std::chrono::milliseconds>(breaks[1].at - breaks[0].at).count();
    EXPECT_GE(held, LineControls::kBreakMs);
    // Only a bound against a break that never ends or runs on a wrong timer.
    EXPECT_LT(held, LineControls::kBreakMs + 2000);

    QTest::mouseClick(button(1072), Qt::LeftButton);
    EXPECT_TRUE(waitFor([] { return shim::changes().size() == 6u && !shim::inBreak(); }))
        << "a press after the break sends the next one";
    EXPECT_EQ(shim::changes(), (Changes{"dtr on", "rts on", "break on", "break off", "break on", "break off"}));
}

TEST_F(LineControlTest, ACloseDuringABreakEndsItAndItsTimerTouchesNothingAfter) {
    openPort(shim::Driver::Full);
    QTest::mouseClick(button(1072), Qt::LeftButton);
    ASSERT_TRUE(shim::inBreak());
    closePort();
    EXPECT_FALSE(shim::inBreak());
    EXPECT_FALSE(button(1072)->isEnabled());
    // Past the break's time: the ended timer sends nothing more.
    QTest::qWait(LineControls::kBreakMs + 100);
    EXPECT_EQ(shim::changes(), (Changes{"dtr on", "rts on", "break on", "break off"}));
}

TEST_F(LineControlTest, TheLampsFollowTheLinesAndGreyAtTheClose) {
    openPort(shim::Driver::Full, TIOCM_CTS | TIOCM_CAR);
    ASSERT_TRUE(lampsShow("CTS DCD"));
    ASSERT_TRUE(waitFor([] { return shim::waiters() == 1; }));
    shim::setInputLines(TIOCM_DSR | TIOCM_RNG);
    ASSERT_TRUE(lampsShow("DSR RI"));
    ASSERT_TRUE(waitFor([] { return shim::waiters() == 1; }));
    shim::setInputLines(0);
    ASSERT_TRUE(lampsShow("-"));
    closePort();
    EXPECT_EQ(lamps(), QStringLiteral("grey"));
    EXPECT_EQ(shim::waiters(), 0) << "the watch ended with the port";
}

TEST_F(LineControlTest, WithoutModemLinesTheLampsStayGreyAndSayWhyAndNothingIsReported) {
    QTest::mouseClick(check(1071), Qt::LeftButton);
    openPort(shim::Driver::None);
    const QString opened = edit(1067)->text();
    QTest::mouseClick(check(1070), Qt::LeftButton);
    QTest::mouseClick(item(1073), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(lamps(), QStringLiteral("grey"));
    ASSERT_TRUE(waitFor([&] { return !lamp(1073)->toolTip().isEmpty(); }));
    for (int id : {1073, 1074, 1075, 1076})
        EXPECT_TRUE(lamp(id)->toolTip().contains(str("没有调制解调器线路"))) << id << ": " << lamp(id)->toolTip().toStdString();
    EXPECT_FALSE(check(1070)->isChecked());
    EXPECT_FALSE(check(1071)->isChecked());
    EXPECT_TRUE(button(1072)->isEnabled()) << "a pseudo-terminal takes a break";
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(edit(1067)->text(), opened) << "a box without its line is not worth a sentence";
    closePort();
    EXPECT_TRUE(lamp(1073)->toolTip().isEmpty()) << "a closed port's lamps need no reason";
}

TEST_F(LineControlTest, ADriverThatCannotWaitIsReadEverySecondAndOnAClickOfTheGroup) {
    openPort(shim::Driver::NoWait, TIOCM_DSR);
    ASSERT_TRUE(lampsShow("DSR"));
    shim::setInputLines(TIOCM_CTS);
    EXPECT_TRUE(lampsShow("CTS")) << "read again within a second";
    EXPECT_TRUE(lamp(1073)->toolTip().contains(str("每秒"))) << lamp(1073)->toolTip().toStdString();
    // A click reads at once, without waiting for the next second: a free
    // spot of the group, as the window finds it under the mouse, and a lamp.
    shim::setInputLines(TIOCM_DSR);
    QWidget* group = item(1069);
    const QPoint spot = item(1072)->geometry().topLeft() + QPoint(-3, 3);
    ASSERT_EQ(dlg->childAt(spot), group);
    QTest::mouseClick(group, Qt::LeftButton, Qt::NoModifier, group->mapFrom(dlg.get(), spot));
    EXPECT_EQ(lamps(), QStringLiteral("DSR"));
    shim::setInputLines(TIOCM_RNG);
    QTest::mouseClick(item(1076), Qt::LeftButton);
    EXPECT_EQ(lamps(), QStringLiteral("RI"));
}

// An 8250 counts, and reports, only RI's trailing edge; the read after it
// shows RI off again.
TEST_F(LineControlTest, ARingThatOnlyItsCountShowsLightsRiForAMoment) {
    openPort(shim::Driver::Uart8250);
    ASSERT_TRUE(lampsShow("-"));
    ASSERT_TRUE(waitFor([] { return shim::waiters() == 1; }));
    shim::setInputLines(TIOCM_RNG);
    shim::setInputLines(0);
    EXPECT_TRUE(lampsShow("RI"));
    EXPECT_TRUE(lampsShow("-")) << "and goes out again";
}

TEST_F(LineControlTest, ARefusedLineChangePutsItsBoxBackAndSaysWhy) {
    struct Case {
        const char* name;
        int box;
        const char* line;
    };
    const Case cases[] = {{"DTR", 1070, "DTR"}, {"RTS", 1071, "RTS"}};
    openPort(shim::Driver::Full);
    // A USB adapter's failed control transfer.
    shim::refuseChanges(EPROTO);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(check(c.box)->isChecked());
        QTest::mouseClick(check(c.box), Qt::LeftButton);
        EXPECT_TRUE(check(c.box)->isChecked()) << "the box shows the line, which stayed";
        const QString status = edit(1067)->text();
        EXPECT_TRUE(status.startsWith(str(c.line)) && status.contains(QString::number(EPROTO)))
            << status.toStdString();
    }
    EXPECT_EQ(shim::changes(), (Changes{"dtr on", "rts on"}));
}

TEST_F(LineControlTest, ARefusedBreakIsSaid) {
    openPort(shim::Driver::Full);
    shim::refuseChanges(EPROTO);
    QTest::mouseClick(button(1072), Qt::LeftButton);
    EXPECT_FALSE(shim::inBreak());
    EXPECT_TRUE(edit(1067)->text().contains(str("发送中断失败"))) << edit(1067)->text().toStdString();

    // Taken at its start, refused at its end: the line may stay in break.
    shim::refuseChanges(0);
    dlg->ShowStatus(QString());
    QTest::mouseClick(button(1072), Qt::LeftButton);
    ASSERT_TRUE(shim::inBreak());
    shim::refuseChanges(EPROTO);
    EXPECT_TRUE(waitFor([&] { return edit(1067)->text().contains(str("结束中断失败")); }))
        << edit(1067)->text().toStdString();
}

// Closing the window ends the watch, which closing the port alone does not
// reach while it waits inside the driver.
TEST_F(LineControlTest, ClosingTheWindowEndsTheLineWatch) {
    openPort(shim::Driver::Full, TIOCM_CTS);
    ASSERT_TRUE(lampsShow("CTS"));
    ASSERT_TRUE(waitFor([] { return shim::waiters() == 1; }));
    dlg->DestroyWindow();
    EXPECT_EQ(shim::waiters(), 0);
}

}  // namespace
}  // namespace quillon::test
