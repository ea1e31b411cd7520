// The send command from the button and the keyboard, automatic resend, and
// what the send worker asks of the window.
#include "OpenPortFixture.h"

#include "AreaText.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <thread>

namespace quillon::test {
namespace {

using SendCommandTest = OpenPortTest;

struct SendKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

TEST_F(SendCommandTest, CtrlEnterSendsFromEveryControl) {
    // The Control test stands alone: Shift or Alt held as well still sends.
    const SendKey keys[] = {
        {"Ctrl+Return", Qt::Key_Return, Qt::ControlModifier},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier},
        {"Ctrl+Shift+Return", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier},
        {"Ctrl+Alt+Return", Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier},
        {"Ctrl+Shift+Alt+keypad Enter", Qt::Key_Enter,
         Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::KeypadModifier}};
    dlg->m_editSend->setPlainText(QStringLiteral("X"));
    std::size_t sends = 0;
    for (int id : {1014, 1001, 1022, 1068, 1040, 1007, 1018, 1000}) {
        for (const SendKey& k : keys) {
            QWidget* control = item(id);
            control->setFocus();
            QTest::keyClick(control, k.key, k.modifiers);
            EXPECT_TRUE(dlg->m_bSendRequest) << id << " " << k.name;
            ASSERT_TRUE(deviceReceives(++sends)) << id << " " << k.name;
            ASSERT_TRUE(sendDone(static_cast<int>(sends))) << id << " " << k.name;
        }
    }
    EXPECT_EQ(received, std::string(sends, 'X'));
    // The send area took none of the keys as a line break.
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QStringLiteral("X"));
    EXPECT_TRUE(prompter.messages.empty());
}

// Keys the main window handles as a dialog does: Enter presses the focused
// push button, and Tab and Shift+Tab leave the send area in both inputs,
// where Ctrl+Tab types a tab in text input instead.
struct DialogKey {
    const char* name;
    int focus;
    bool hexInput;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // Afterwards: a send was requested, the port is open, the control with
    // the focus, the send area's text.
    bool sends;
    bool portOpen;
    int focusAfter;
    const char16_t* sendArea;
};

std::ostream& operator<<(std::ostream& os, const DialogKey& k) { return os << k.name; }

class DialogKeys : public OpenPortTest, public ::testing::WithParamInterface<DialogKey> {};

TEST_P(DialogKeys, ActAsInADialog) {
    const DialogKey& k = GetParam();
    dlg->m_editSend->setPlainText(QStringLiteral("A"));
    if (k.hexInput) {
        dlg->m_editSend->ConvertToHex();
        dlg->m_bHexSend = true;
    }
    dlg->m_editSend->moveCursor(QTextCursor::End);
    item(k.focus)->setFocus();
    ASSERT_TRUE(waitFor([&] { return item(k.focus)->hasFocus(); }));

    QTest::keyClick(item(k.focus), k.key, k.modifiers);
    // Only this thread sets the request, and the worker cannot clear it
    // before this thread has read the window for it.
    EXPECT_EQ(dlg->m_bSendRequest.load(), k.sends);
    EXPECT_EQ(dlg->m_bPortOpen, k.portOpen);
    EXPECT_TRUE(item(k.focusAfter)->hasFocus()) << QApplication::focusWidget()->objectName().toStdString();
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QString::fromUtf16(k.sendArea));
    if (k.sends) {
        ASSERT_TRUE(deviceReceives(1));
        EXPECT_EQ(received, "A");  // "41 " in hex input
    }
    EXPECT_TRUE(prompter.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, DialogKeys, ::testing::Values(
    DialogKey{"ReturnOnTheFocusedOpenButtonClosesThePort", 1000, false, Qt::Key_Return, Qt::NoModifier,
              false, false, 1000, u"A"},
    DialogKey{"KeypadEnterOnTheFocusedOpenButton", 1000, false, Qt::Key_Enter, Qt::KeypadModifier,
              false, false, 1000, u"A"},
    DialogKey{"ReturnOnTheFocusedSendButtonSends", 1018, false, Qt::Key_Return, Qt::NoModifier,
              true, true, 1018, u"A"},
    DialogKey{"TabLeavesTheSendArea", 1014, false, Qt::Key_Tab, Qt::NoModifier, false, true, 1018, u"A"},
    DialogKey{"ShiftTabLeavesTheSendAreaBackwards", 1014, false, Qt::Key_Backtab, Qt::ShiftModifier,
              false, true, 1009, u"A"},
    DialogKey{"ShiftTabFromTheSendButtonReturnsToTheSendArea", 1018, false, Qt::Key_Backtab, Qt::ShiftModifier,
              false, true, 1014, u"A"},
    DialogKey{"TabLeavesTheSendAreaInHexInput", 1014, true, Qt::Key_Tab, Qt::NoModifier,
              false, true, 1018, u"41 "},
    DialogKey{"ShiftTabLeavesTheSendAreaInHexInput", 1014, true, Qt::Key_Backtab, Qt::ShiftModifier,
              false, true, 1009, u"41 "},
    DialogKey{"CtrlTabTypesATabInTextInput", 1014, false, Qt::Key_Tab, Qt::ControlModifier,
              false, true, 1014, u"A\t"},
    DialogKey{"CtrlTabTypesNothingInHexInput", 1014, true, Qt::Key_Tab, Qt::ControlModifier,
              false, true, 1014, u"41 "}),
    [](const ::testing::TestParamInfo<DialogKey>& row) { return std::string(row.param.name); });

TEST_F(SendCommandTest, PlainEnterBreaksTheLineInTheSendAreaAndPressesSendElsewhere) {
    dlg->m_editSend->setPlainText(QStringLiteral("A"));
    dlg->m_editSend->moveCursor(QTextCursor::End);
    dlg->m_editSend->setFocus();
    QTest::keyClick(dlg->m_editSend, Qt::Key_Return);
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("B"));
    // No request was made: the worker cannot have taken one, as it needs
    // this thread to read the window first.
    EXPECT_FALSE(dlg->m_bSendRequest);
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QStringLiteral("A\nB"));

    // On a check box Enter presses the default button; the line break goes
    // out as CR LF.
    check(1022)->setFocus();
    QTest::keyClick(check(1022), Qt::Key_Return);
    EXPECT_TRUE(dlg->m_bSendRequest);
    EXPECT_FALSE(check(1022)->isChecked());
    ASSERT_TRUE(deviceReceives(4));
    EXPECT_EQ(received, "A\r\nB");
}

TEST_F(SendCommandTest, EscapeNeverClosesTheWindow) {
    for (int id : {1014, 1001, 1022, 1068, 1018}) {
        item(id)->setFocus();
        QTest::keyClick(item(id), Qt::Key_Escape);
        EXPECT_TRUE(dlg->isVisible()) << id;
    }
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->m_bPortOpen);
}

TEST_F(SendCommandTest, CtrlEnterWithThePortClosedDoesNothing) {
    dlg->m_editSend->setPlainText(QStringLiteral("X"));
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_FALSE(dlg->m_bPortOpen);
    EXPECT_FALSE(button(1018)->isEnabled());
    ctrlEnter(dlg->m_editSend);
    // Enter where the default button takes it (the open button, clicked
    // last, has the focus no more).
    check(1022)->setFocus();
    QTest::keyClick(check(1022), Qt::Key_Return);
    EXPECT_FALSE(dlg->m_bSendRequest);
    EXPECT_FALSE(dlg->m_bPortOpen);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QStringLiteral("X"));
}

TEST_F(SendCommandTest, AnEmptySendAreaAsksForDataAndTakesTheFocus) {
    check(1022)->setFocus();
    ASSERT_TRUE(waitFor([&] { return check(1022)->hasFocus(); }));
    ctrlEnter(check(1022));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("请输入数据再发送"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
    EXPECT_FALSE(dlg->m_bSendRequest);
    EXPECT_TRUE(waitFor([&] { return dlg->m_editSend->hasFocus(); }));
}

TEST_F(SendCommandTest, AOneShotSendDisablesTheButtonWhileItIsWritten) {
    dlg->m_editSend->setPlainText(QStringLiteral("hi"));
    // The send button's enabled state each time the worker sets it.
    class EnabledLog : public QObject {
    public:
        QStringList log;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::EnabledChange)
                log << (static_cast<QWidget*>(o)->isEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
            return false;
        }
    } states;
    button(1018)->installEventFilter(&states);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(deviceReceives(2));
    ASSERT_TRUE(sendDone(1));
    button(1018)->removeEventFilter(&states);
    EXPECT_EQ(states.log, (QStringList{QStringLiteral("off"), QStringLiteral("on")}));
    EXPECT_EQ(received, "hi");
}

TEST_F(SendCommandTest, ASendEndingAfterTheCloseLeavesTheButtonDisabled) {
    dlg->m_editSend->setPlainText(QStringLiteral("hi"));
    // The port closes just as the worker's first request of the message
    // reaches the window: the message ends on a closed port.
    class CloseOnFirstRequest : public QObject {
    public:
        explicit CloseOnFirstRequest(QPushButton* open) : m_open(open) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MetaCall && !closed) {
                closed = true;
                m_open->click();
            }
            return false;
        }
        bool closed = false;

    private:
        QPushButton* m_open;
    } closer(button(1000));
    dlg->installEventFilter(&closer);
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(waitFor([&] { return closer.closed && !dlg->m_bSendRequest; }));
    dlg->removeEventFilter(&closer);
    ASSERT_FALSE(dlg->m_bPortOpen);
    // Whatever the worker asked of the button has been handled by now.
    QTest::qWait(20);
    EXPECT_FALSE(button(1018)->isEnabled());
    EXPECT_EQ(dlg->m_nSendCount, 0);
}

TEST_F(SendCommandTest, ClearAfterSendingEmptiesTheSendArea) {
    check(1049)->setChecked(true);
    dlg->m_editSend->setPlainText(QStringLiteral("中A"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, "\xD6\xD0" "A");
    ASSERT_TRUE(waitFor([&] { return dlg->m_editSend->document()->isEmpty(); }));
    EXPECT_FALSE(dlg->m_editSend->document()->isUndoAvailable());
}

TEST_F(SendCommandTest, HexInputSendsTheBytesItsTextHolds) {
    dlg->m_editSend->setPlainText(QStringLiteral("01 02 0A "));
    dlg->m_bHexSend = true;
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, std::string("\x01\x02\x0A", 3));
}

TEST_F(SendCommandTest, AutomaticResendSendsEveryPeriodUntilStopped) {
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    check(1032)->setChecked(true);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    EXPECT_EQ(button(1018)->text(), str("停止发送"));
    EXPECT_TRUE(dlg->m_bLoopSending);
    EXPECT_TRUE(dlg->m_timerResend.isActive());
    EXPECT_EQ(dlg->m_timerResend.interval(), 100);
    // Nothing is requested at the click; the first tick does it.
    EXPECT_FALSE(dlg->m_bSendRequest);

    // Two messages or more, and then a moment when none is under way: the
    // request that each tick sets is cleared once the payload is written.
    ASSERT_TRUE(waitFor([&] {
        received += tree.readFromPeer("ttyV0");
        return received.size() >= 4 && !dlg->m_bSendRequest &&
               received.size() == static_cast<std::size_t>(dlg->m_nSendCount);
    }));
    // The button stays enabled: it is the stop control.
    EXPECT_TRUE(button(1018)->isEnabled());

    // Clicked without letting a tick in first, so no message is under way.
    button(1018)->click();
    const std::size_t sentAtStop = received.size();
    EXPECT_EQ(button(1018)->text(), QStringLiteral("发送CTRL+ENTER"));
    EXPECT_FALSE(dlg->m_bLoopSending);
    EXPECT_FALSE(dlg->m_timerResend.isActive());
    EXPECT_FALSE(dlg->m_bSendRequest);

    // Three periods later nothing more has gone out.
    QTest::qWait(350);
    received += tree.readFromPeer("ttyV0");
    EXPECT_EQ(received.size(), sentAtStop);
    EXPECT_EQ(dlg->m_nSendCount, static_cast<std::int32_t>(sentAtStop));
    for (std::size_t i = 0; i < received.size(); i += 2) EXPECT_EQ(received.substr(i, 2), "AT") << i;
}

TEST_F(SendCommandTest, ChangingThePeriodWhileResendingRestartsTheTimer) {
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    check(1032)->setChecked(true);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_timerResend.isActive());
    edit(1068)->selectAll();
    edit(1068)->insert(QStringLiteral("0050"));
    EXPECT_EQ(edit(1068)->text(), QStringLiteral("50"));
    EXPECT_EQ(edit(1068)->cursorPosition(), 2);
    EXPECT_EQ(dlg->m_nLoopInterval, 5000);
    EXPECT_TRUE(dlg->m_timerResend.isActive());
    EXPECT_EQ(dlg->m_timerResend.interval(), 5000);
    EXPECT_GT(dlg->m_timerResend.remainingTime(), 4000);

    // Closing the port ends automatic resend; a later period change does not
    // start the timer again.
    QTest::mouseClick(button(1000), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_timerResend.isActive());
    EXPECT_FALSE(dlg->m_bLoopSending);
    EXPECT_EQ(button(1018)->text(), QStringLiteral("发送CTRL+ENTER"));
    EXPECT_FALSE(button(1018)->isEnabled());
    edit(1068)->selectAll();
    edit(1068)->insert(QStringLiteral("3"));
    EXPECT_FALSE(dlg->m_timerResend.isActive());
}

TEST_F(SendCommandTest, TicksWhileAMessageIsHeldUpMergeIntoIt) {
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    check(1032)->setChecked(true);
    int ticks = 0;
    QObject::connect(&dlg->m_timerResend, &QTimer::timeout, [&] { ++ticks; });

    // At the third tick, hold up the message that tick started: the first
    // thing its worker asks of the window waits while three more ticks come.
    // Then the period goes to 100 s, so no further tick comes in the test.
    class HoldFirstRequest : public QObject {
    public:
        explicit HoldFirstRequest(ObservedDlg& dlg, int& ticks) : m_dlg(dlg), m_ticks(ticks) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MetaCall || done) return false;
            done = true;
            held = m_ticks;
            QEventLoop loop;
            QObject::connect(&m_dlg.m_timerResend, &QTimer::timeout, &loop, [&] {
                if (m_ticks >= held + 3) loop.quit();
            });
            loop.exec();
            qobject_cast<QLineEdit*>(m_dlg.GetDlgItem(1068))->setText(QStringLiteral("1000"));
            ticksWhileHeld = m_ticks - held;
            return false;
        }
        bool done = false;
        int held = 0;
        int ticksWhileHeld = 0;

    private:
        ObservedDlg& m_dlg;
        int& m_ticks;
    } hold(*dlg, ticks);

    std::int32_t sentBeforeHold = -1;
    QObject::connect(&dlg->m_timerResend, &QTimer::timeout, [&] {
        if (ticks != 3) return;
        sentBeforeHold = dlg->m_nSendCount;
        dlg->installEventFilter(&hold);
    });

    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return hold.ticksWhileHeld > 0; }));
    dlg->removeEventFilter(&hold);
    EXPECT_EQ(hold.ticksWhileHeld, 3);
    EXPECT_EQ(dlg->m_nLoopInterval, 100000);
    ASSERT_EQ(sentBeforeHold, 4);  // the first two ticks' messages

    // The held message goes out, carrying the three ticks that came while it
    // was held: one message, no backlog.
    ASSERT_TRUE(deviceReceives(6));
    ASSERT_TRUE(waitFor([&] { return !dlg->m_bSendRequest; }));
    QTest::qWait(300);
    received += tree.readFromPeer("ttyV0");
    EXPECT_EQ(received, "ATATAT");
    EXPECT_EQ(dlg->m_nSendCount, 6);
    EXPECT_FALSE(dlg->m_bSendRequest);
}

// 3000 double-byte characters are more than one message carries: the send
// area keeps as many as 4096 code page 936 bytes hold, and what it shows is
// exactly what goes out.
TEST_F(SendCommandTest, TheSendAreaHoldsWhatOneMessageCarries) {
    QGuiApplication::clipboard()->setText(QString(3000, u'中'));
    dlg->m_editSend->setFocus();
    dlg->m_editSend->PasteDec();
    EXPECT_EQ(dlg->m_editSend->toPlainText().size(), 2048);
    EXPECT_TRUE(dlg->m_editSend->toPlainText() == QString(2048, u'中'));

    // Full: a key more is refused, also a line break (CR LF on the wire).
    QTest::keyClick(dlg->m_editSend, Qt::Key_A);
    QTest::keyClick(dlg->m_editSend, Qt::Key_Return);
    EXPECT_EQ(dlg->m_editSend->toPlainText().size(), 2048);

    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(4096));
    ASSERT_TRUE(sendDone(1));
    EXPECT_EQ(dlg->m_nSendCount, 4096);
    EXPECT_TRUE(received == areaTextToCp936(dlg->m_editSend->toPlainText()));
    EXPECT_TRUE(prompter.messages.empty());
}

// A tick of automatic resend that comes after the worker has taken its
// request, while the message is still under way, leaves a new request. The
// port closing then must take it along: it would otherwise go out, unasked,
// as soon as a port (maybe another one) is opened.
TEST_F(SendCommandTest, ClosingThePortDropsAPendingRequest) {
    dlg->m_editSend->setPlainText(QStringLiteral("A"));
    check(1032)->setChecked(true);  // automatic resend
    check(1033)->setChecked(true);  // appended byte: CR
    check(1049)->setChecked(true);  // clear after sending: the message ends with a request that waits for this thread

    // Holds the first event that reaches the window once the payload has
    // gone out: the worker goes on without the window thread, clears its
    // request, writes the CR and then waits here to clear the send area.
    // Then a tick comes and the port is closed.
    class TickAndCloseDuringTheMessage : public QObject {
    public:
        TickAndCloseDuringTheMessage(ObservedDlg& dlg, FakePortTree& tree) : m_dlg(dlg), m_tree(tree) {}
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() != QEvent::MetaCall || done || m_dlg.m_nSendCount < 1) return false;
            done = true;
            // No events are handled in here, so this waits without pumping.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while ((m_dlg.m_bSendRequest || m_dlg.m_nSendCount < 2) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            workerTookItsRequest = !m_dlg.m_bSendRequest;
            // Read before the close, which discards what the device has not read.
            deviceGot = m_tree.readFromPeer("ttyV0");
            m_dlg.OnTimer();
            qobject_cast<QPushButton*>(m_dlg.GetDlgItem(1000))->click();
            return false;
        }
        bool done = false;
        bool workerTookItsRequest = false;
        std::string deviceGot;

    private:
        ObservedDlg& m_dlg;
        FakePortTree& m_tree;
    } during(*dlg, tree);

    dlg->installEventFilter(&during);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    // The message ends: the send area is cleared.
    ASSERT_TRUE(waitFor([&] { return during.done && dlg->m_editSend->document()->isEmpty(); }));
    dlg->removeEventFilter(&during);
    ASSERT_TRUE(during.workerTookItsRequest);
    ASSERT_FALSE(dlg->m_bPortOpen);
    EXPECT_EQ(during.deviceGot, "A\r");
    EXPECT_FALSE(dlg->m_bSendRequest);

    // Another port opens; the first message on it is the one asked for.
    check(1032)->setChecked(false);
    check(1049)->setChecked(false);
    tree.addPty("ttyV1");
    combo(1003)->showPopup();
    combo(1003)->hidePopup();
    ASSERT_EQ(combo(1003)->itemText(1), QStringLiteral("ttyV1"));
    combo(1003)->setCurrentIndex(1);
    emit combo(1003)->activated(1);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    // A request left over would now be served: an empty payload and the CR.
    ASSERT_TRUE(waitFor([&] { return !dlg->m_bSendRequest && button(1018)->isEnabled(); }));
    dlg->m_editSend->setPlainText(QStringLiteral("B"));
    button(1018)->click();
    std::string onV1;
    ASSERT_TRUE(waitFor([&] {
        onV1 += tree.readFromPeer("ttyV1");
        return onV1.size() >= 2 && !dlg->m_bSendRequest && dlg->m_nSendCount >= 4;
    }));
    onV1 += tree.readFromPeer("ttyV1");
    EXPECT_EQ(onV1, "B\r");
    EXPECT_EQ(dlg->m_nSendCount, 4);
}

}  // namespace
}  // namespace quillon::test
