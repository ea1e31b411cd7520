// The options of the main window's left-hand column: the clear links, hex
// input, the multi-machine mode and appended bytes on the wire; the send
// worker's payload against a switch of hex input.
#include "AppendBytesDriver.h"
#include "MainWindowTestSupport.h"
#include "OpenPortFixture.h"

#include <QLabel>
#include <QSignalSpy>

namespace quillon::test {
namespace {

// A click on the link text of a link control.
void clickLink(QWidget* link) {
    QTest::mouseClick(link, Qt::LeftButton, Qt::NoModifier, QPoint(4, link->height() / 2));
}

class OptionHandlersTest : public OpenPortTest {
protected:
    QString sendArea() const { return dlg->m_editSend->toPlainText(); }
    // Sends what the send area holds and waits until the device has it all
    // and the send button is back: a send asked for while the last message
    // is still being finished is refused, as a click on the disabled button.
    void sendAndReceive(std::size_t total) {
        ctrlEnter(dlg->m_editSend);
        ASSERT_TRUE(deviceReceives(total));
        ASSERT_TRUE(sendDone(++m_sends));
    }

private:
    int m_sends = 0;
};

TEST_F(OptionHandlersTest, HexInputConvertsTheSendAreaBothWays) {
    dlg->m_editSend->setPlainText(QStringLiteral("AB"));
    QTest::mouseClick(check(1029), Qt::LeftButton);
    EXPECT_EQ(sendArea(), QStringLiteral("41 42 "));
    EXPECT_TRUE(dlg->m_bHexSend);
    EXPECT_TRUE(dlg->m_editSend->m_bHexMode);
    sendAndReceive(2);

    QTest::mouseClick(check(1029), Qt::LeftButton);
    EXPECT_EQ(sendArea(), QStringLiteral("AB"));
    EXPECT_FALSE(dlg->m_bHexSend);
    EXPECT_FALSE(dlg->m_editSend->m_bHexMode);
    sendAndReceive(4);
    EXPECT_EQ(received, "ABAB");
}

TEST_F(OptionHandlersTest, ClearingTheReceiveAreaKeepsTheCounters) {
    deviceSends("hello");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("hello"); }));
    dlg->m_editSend->setPlainText(QStringLiteral("xy"));
    sendAndReceive(2);
    ASSERT_TRUE(waitFor([&] { return sendCount() == str("发送：2") && recvCount() == str("接收：5"); }));

    clickLink(item(1021));
    EXPECT_TRUE(recvArea().isEmpty());
    EXPECT_EQ(recvCount(), str("接收：5"));
    EXPECT_EQ(sendCount(), str("发送：2"));
    EXPECT_EQ(dlg->m_nRecvCount, 5);

    deviceSends("z");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：6"); }));
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("z"); }));
}

TEST_F(OptionHandlersTest, ClearingTheSendAreaKeepsHexInputAndRaisesItsChange) {
    dlg->m_editSend->setPlainText(QStringLiteral("AB"));
    QTest::mouseClick(check(1029), Qt::LeftButton);
    // The port's state does not matter.
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_FALSE(dlg->m_bPortOpen);

    QSignalSpy changes(dlg->m_editSend, &QPlainTextEdit::textChanged);
    clickLink(item(1028));
    EXPECT_TRUE(sendArea().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(dlg->m_editSend->document()->isUndoAvailable());
    EXPECT_TRUE(dlg->m_bHexSend);
    EXPECT_TRUE(check(1029)->isChecked());
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("4"));
    EXPECT_EQ(sendArea(), QStringLiteral("40"));
}

// Tab onto a link, Enter: what a click on the link does, never the send
// button (the main window's default button).
TEST_F(OptionHandlersTest, EnterOnAFocusedLinkIsAClickOnTheLink) {
    QSignalSpy sends(button(1018), &QPushButton::clicked);
    for (int id : {1021, 1028, 1052, 1055, 1056}) {
        SCOPED_TRACE(id);
        auto* link = qobject_cast<QLabel*>(item(id));
        QSignalSpy activations(link, &QLabel::linkActivated);
        link->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(link->hasFocus());
        QTest::keyClick(link, Qt::Key_Return);
        QTest::keyClick(link, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(activations.count(), 2);
    }
    EXPECT_EQ(sends.count(), 0);

    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    item(1028)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(item(1028), Qt::Key_Return);
    EXPECT_TRUE(sendArea().isEmpty());
    EXPECT_EQ(sends.count(), 0);
    EXPECT_FALSE(dlg->m_bSendRequest);
}

TEST_F(OptionHandlersTest, SwitchingHexInputDuringAutomaticResendSendsOnlyWholeMessages) {
    // "AB" and its hex byte text "41 42 " send the same two bytes; a message
    // that took the text of one mode with the flag of the other would show.
    dlg->m_editSend->setPlainText(QStringLiteral("AB"));
    check(1032)->setChecked(true);
    qobject_cast<QLineEdit*>(item(1068))->setText(QStringLiteral("1"));
    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bLoopSending);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(deviceReceives(received.size() + 2)) << i;
        QTest::mouseClick(check(1029), Qt::LeftButton);
    }
    button(1018)->click();
    ASSERT_TRUE(waitFor([&] {
        received += tree.readFromPeer("ttyV0");
        return !dlg->m_bSendRequest && received.size() == static_cast<std::size_t>(dlg->m_nSendCount);
    }));
    ASSERT_EQ(received.size() % 2, 0u) << received;
    for (std::size_t i = 0; i < received.size(); i += 2) ASSERT_EQ(received.substr(i, 2), "AB") << i / 2;
}

// One kind of appended bytes: what the dialog is given and what a send of
// "AT" then puts on the wire.
struct AppendCase {
    const char* name;
    int kind;
    const char* customByte;  // typed into 1016 for kind 3
    std::string wire;
};

std::ostream& operator<<(std::ostream& os, const AppendCase& c) { return os << c.name; }

class AppendedBytesOnTheWire : public OptionHandlersTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendedBytesOnTheWire, FollowEachMessage) {
    const AppendCase& c = GetParam();
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, c.kind);
        if (c.customByte) typeAppendDec(d, c.customByte);
        clickOk(d);
    }));
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    for (int message = 1; message <= 2; ++message) {
        ctrlEnter(dlg->m_editSend);
        const std::size_t total = message * c.wire.size();
        ASSERT_TRUE(waitFor([&] {
            received += tree.readFromPeer("ttyV0");
            // The counter field is updated by a posted request: wait for it
            // to show the total too.
            return received.size() >= total && dlg->m_nSendCount == static_cast<std::int32_t>(total) &&
                   sendDone(message) && sendCount() == QStringLiteral("发送：%1").arg(total);
        })) << c;
    }
    EXPECT_EQ(received, c.wire + c.wire);
}

INSTANTIATE_TEST_SUITE_P(Kinds, AppendedBytesOnTheWire, ::testing::Values(
    AppendCase{"CarriageReturn", 0, nullptr, "AT\r"},
    AppendCase{"LineFeed", 1, nullptr, "AT\n"},
    AppendCase{"CrThenLf", 2, nullptr, "AT\r\n"},
    AppendCase{"CustomByte55", 3, "85", "ATU"},
    AppendCase{"CustomByteZero", 3, "0", std::string("AT\0", 3)},
    // "CRC校验" with the list's first algorithm, CRC-16/MODBUS (1F30 of
    // "AT"), low byte first.
    AppendCase{"CrcModbusOfTheMessage", 4, nullptr, "AT\x30\x1F"}));

TEST_F(OptionHandlersTest, ClearingTheAppendBoxStopsTheAppendedBytes) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) { clickOk(d); }));
    QTest::mouseClick(check(1033), Qt::LeftButton);
    ASSERT_FALSE(check(1033)->isChecked());
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    sendAndReceive(2);
    received += tree.readFromPeer("ttyV0");
    EXPECT_EQ(received, "AT");
    EXPECT_EQ(dlg->m_nSendCount, 2);
}

using OptionsWindowTest = MainWindowTest;

TEST_F(OptionsWindowTest, MultiMachineModeGreysTheParityBoxAndKeepsItsChoice) {
    tree.addPty("ttyV0");
    create();
    combo(1007)->setCurrentIndex(2);
    emit combo(1007)->activated(2);
    ASSERT_EQ(dlg->m_byParity, 2);

    combo(1036)->setCurrentIndex(1);
    emit combo(1036)->activated(1);
    EXPECT_EQ(combo(1036)->currentText(), str("自动附加地址码"));
    EXPECT_FALSE(combo(1007)->isEnabled());
    EXPECT_EQ(combo(1007)->currentIndex(), 2);
    EXPECT_EQ(dlg->m_byParity, 2);

    combo(1036)->setCurrentIndex(0);
    emit combo(1036)->activated(0);
    EXPECT_TRUE(combo(1007)->isEnabled());
    EXPECT_EQ(combo(1007)->currentText(), str("偶校验"));
    EXPECT_EQ(dlg->m_byParity, 2);
    EXPECT_TRUE(prompter.messages.empty());
}

// The send worker reads the payload ahead, with the checks, and takes it
// later. Driven here step by step on the window thread: whatever happens to
// the send area and hex input in between, the payload taken is the send
// area's text with the hex input flag as they stand when it is taken.
TEST_F(OptionsWindowTest, APayloadReadAheadIsTakenOnlyWhileItIsCurrent) {
    create();
    WindowRequests requests(*dlg);
    auto takeAround = [&](const std::function<void()>& between) {
        requests.readSendChecks();
        between();
        return requests.takePayload();
    };
    auto expectPayload = [](const SendPayload& p, const std::string& bytes, bool hex) {
        EXPECT_EQ(p.bytes, bytes);
        EXPECT_EQ(p.hex, hex);
    };
    dlg->m_editSend->setPlainText(QStringLiteral("AB"));

    expectPayload(takeAround([] {}), "AB", false);
    expectPayload(takeAround([&] { check(1029)->click(); }), "41 42 ", true);
    dlg->m_editSend->moveCursor(QTextCursor::End);
    expectPayload(takeAround([&] { QTest::keyClicks(dlg->m_editSend, QStringLiteral("43")); }), "41 42 43", true);
    expectPayload(takeAround([&] { check(1029)->click(); }), "ABC", false);

    // Switched on and off again: the round trip keeps only the first 1365
    // bytes, so the text read ahead is no longer the send area's.
    dlg->m_editSend->setPlainText(QString(1400, u'x'));
    const SendPayload roundTrip = takeAround([&] {
        check(1029)->click();
        check(1029)->click();
    });
    EXPECT_EQ(roundTrip.bytes.size(), 1365u);
    EXPECT_FALSE(roundTrip.hex);
}

}  // namespace
}  // namespace quillon::test
