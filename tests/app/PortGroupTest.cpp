#include "CRecvView.h"
#include "MainWindowTestSupport.h"
#include "SerialDevice.h"
#include "WaitFor.h"

#include <QAbstractItemView>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

namespace quillon::test {
namespace {

class PortGroupTest : public MainWindowTest {
protected:
    void SetUp() override {
        tree.addPty("ttyV0");
        create();
        dlg->show();
    }

    void clickOpen() { QTest::mouseClick(button(1000), Qt::LeftButton); }

    // The settings the driver holds for the open port.
    LineSettings onDevice() const {
        LineSettings s{};
        const auto device = dlg->m_hComm.load();
        EXPECT_NE(device, nullptr);
        if (device) {
            EXPECT_EQ(device->readSettings(s), 0);
        }
        return s;
    }

    void expectClosed() const {
        EXPECT_FALSE(dlg->m_bPortOpen);
        EXPECT_FALSE(dlg->m_hComm.valid());
        EXPECT_EQ(button(1000)->text(), str("打开串口"));
        EXPECT_TRUE(combo(1003)->isEnabled());
        EXPECT_FALSE(button(1018)->isEnabled());
    }

    void expectOpen() const {
        EXPECT_TRUE(dlg->m_bPortOpen);
        EXPECT_TRUE(dlg->m_hComm.valid());
        EXPECT_EQ(button(1000)->text(), str("关闭串口"));
        EXPECT_FALSE(combo(1003)->isEnabled());
        EXPECT_TRUE(button(1018)->isEnabled());
    }

    // Whether another opener could take the port now.
    bool portFree() const {
        int error = 0;
        return openSerialDevice(tree.devicePath("ttyV0"), tree.lockFolder(), error) != nullptr;
    }

    void chooseItem(int id, int index) {
        combo(id)->setCurrentIndex(index);
        emit combo(id)->activated(index);
    }
};

TEST_F(PortGroupTest, OpensAndClosesThePort) {
    clickOpen();
    EXPECT_TRUE(prompter.messages.empty());
    expectOpen();
    EXPECT_TRUE(dlg->m_bRecvEnable);
    EXPECT_EQ(onDevice().baudRate, 115200u);
    EXPECT_FALSE(portFree());

    dlg->m_bLoopSending = true;
    button(1018)->setText(str("停止发送"));
    clickOpen();
    expectClosed();
    EXPECT_FALSE(dlg->m_bRecvEnable);
    EXPECT_FALSE(dlg->m_bLoopSending);
    EXPECT_EQ(button(1018)->text(), QStringLiteral("发送CTRL+ENTER"));
    // The descriptor closes once the receive worker, woken by the close,
    // has let go of the port.
    EXPECT_TRUE(waitFor([&] { return portFree(); }));

    clickOpen();
    expectOpen();
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(PortGroupTest, ReopensAtOnceWhileAWorkerStillHoldsTheLastOpening) {
    clickOpen();
    expectOpen();
    ASSERT_TRUE(tree.writeToPeer("ttyV0", "o"));
    EXPECT_TRUE(waitFor([&] { return dlg->m_editRecv->toPlainText() == QStringLiteral("o"); }));
    // A worker in the middle of a pass keeps its reference to the opening
    // after the close; held here for as long as the test needs.
    std::shared_ptr<SerialDevice> held = dlg->m_hComm.load();
    const std::weak_ptr<SerialDevice> first = held;

    // Closed and opened with no events run in between, as a quick double
    // click is handled.
    button(1000)->click();
    button(1000)->click();
    EXPECT_TRUE(prompter.messages.empty());
    expectOpen();

    held.reset();
    // The receive worker may still be finishing the pass that began before
    // the close; it lets go of the first opening when that pass ends.
    EXPECT_TRUE(waitFor([&] { return first.expired(); }));
    EXPECT_FALSE(portFree()) << "the first opening, let go, leaves the port to the second";
    ASSERT_TRUE(tree.writeToPeer("ttyV0", "new"));
    EXPECT_TRUE(waitFor([&] { return dlg->m_editRecv->toPlainText() == QStringLiteral("onew"); }));
}

TEST_F(PortGroupTest, ClosingTheWindowWithThePortOpenReleasesIt) {
    clickOpen();
    expectOpen();
    EXPECT_TRUE(dlg->close());
    dlg.reset();
    EXPECT_TRUE(portFree());
}

TEST_F(PortGroupTest, OpenFailsWhenThePortVanishedAfterListing) {
    tree.removeLink("ttyV0");
    clickOpen();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("串口打开错误:2"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_EQ(dlg->m_dwLastError, 2u);
    expectClosed();
}

TEST_F(PortGroupTest, OpenFailsWhileAnotherOpenerHoldsThePort) {
    int error = 0;
    const auto holder = openSerialDevice(tree.devicePath("ttyV0"), tree.lockFolder(), error);
    ASSERT_NE(holder, nullptr) << error;
    clickOpen();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("串口打开错误:16"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    expectClosed();
}

TEST_F(PortGroupTest, RefusedSettingsAtOpenCloseThePortAgain) {
    // Four data bits cannot be carried by the line.
    chooseItem(1008, 0);
    EXPECT_EQ(dlg->m_byByteSize, 4);
    clickOpen();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("设置端口属性错误:22"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    expectClosed();
    EXPECT_TRUE(portFree());
}

TEST_F(PortGroupTest, SettingsChosenWhileClosedApplyAtTheNextOpen) {
    chooseItem(1006, 11);  // 57600
    chooseItem(1009, 2);   // two stop bits
    EXPECT_EQ(dlg->m_nBaudRate, 57600u);
    EXPECT_EQ(dlg->m_byStopBits, kStopTwo);
    EXPECT_FALSE(dlg->m_hComm.valid());
    clickOpen();
    const LineSettings s = onDevice();
    EXPECT_EQ(s.baudRate, 57600u);
    EXPECT_EQ(s.stopBits, kStopTwo);
}

TEST_F(PortGroupTest, SettingsChangedWhileOpenReachTheDevice) {
    clickOpen();
    chooseItem(1006, 6);  // 9600
    EXPECT_EQ(onDevice().baudRate, 9600u);

    // Switching to the custom field shows another rate but changes none.
    QTest::mouseClick(check(1024), Qt::LeftButton);
    EXPECT_TRUE(combo(1006)->isHidden());
    EXPECT_FALSE(edit(1016)->isHidden());
    EXPECT_EQ(edit(1016)->text(), QStringLiteral("115200"));
    EXPECT_EQ(dlg->m_nBaudRate, 9600u);
    EXPECT_EQ(onDevice().baudRate, 9600u);

    // Emptying the field asks for 0, which the line refuses; the port stays open.
    QLineEdit* custom = edit(1016);
    custom->selectAll();
    QTest::keyClick(custom, Qt::Key_Backspace);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("设置端口属性错误:22"));
    EXPECT_EQ(dlg->m_dwLastError, 22u);
    expectOpen();

    // Typed key by key, each prefix is applied in turn.
    const std::pair<char, std::uint32_t> keys[] = {{'9', 9}, {'6', 96}, {'0', 960}, {'0', 9600}};
    for (const auto& [key, rate] : keys) {
        QTest::keyClick(custom, key);
        EXPECT_EQ(dlg->m_nBaudRate, rate);
        EXPECT_EQ(onDevice().baudRate, rate);
    }
    EXPECT_EQ(prompter.messages.size(), 1u);

    // Back to the list: its selection is read again at the next choice.
    QTest::mouseClick(check(1024), Qt::LeftButton);
    EXPECT_EQ(dlg->m_nBaudRate, 9600u);
    chooseItem(1006, 12);
    EXPECT_EQ(onDevice().baudRate, 115200u);
}

// A change the line cannot carry, chosen while open: the box as it was, and
// after it the window shows and keeps what the port has, so the next change
// is not refused for a setting the user no longer sees.
struct RefusedChoice {
    const char* name;
    int list;
    int index;
    int shownAfter;
};

void PrintTo(const RefusedChoice& c, std::ostream* os) {
    *os << c.name;
}

class RefusedSettingTest : public PortGroupTest, public ::testing::WithParamInterface<RefusedChoice> {};

TEST_P(RefusedSettingTest, LeavesTheListsShowingWhatThePortHas) {
    clickOpen();
    chooseItem(1006, 11);  // 57600, taken
    ASSERT_EQ(onDevice().baudRate, 57600u);
    ASSERT_TRUE(prompter.messages.empty());

    chooseItem(GetParam().list, GetParam().index);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("设置端口属性错误:22"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    expectOpen();
    EXPECT_EQ(combo(GetParam().list)->currentIndex(), GetParam().shownAfter);
    EXPECT_EQ(combo(1006)->currentText(), QStringLiteral("57600"));
    EXPECT_EQ(combo(1007)->currentText(), str("无校验"));
    EXPECT_EQ(combo(1008)->currentText(), str("8位"));
    EXPECT_EQ(combo(1009)->currentText(), str("1位"));
    EXPECT_EQ(edit(1067)->text(), str("ttyV0 不接受所选设置，仍为 57600 8N1"));
    const LineSettings held = onDevice();
    EXPECT_EQ(held.baudRate, 57600u);
    EXPECT_EQ(held.byteSize, 8);
    EXPECT_EQ(held.stopBits, kStopOne);

    // The next change asks for what is shown, and is taken.
    chooseItem(1006, 6);  // 9600
    EXPECT_EQ(prompter.messages.size(), 1u) << prompter.messages.back().text.toStdString();
    const LineSettings after = onDevice();
    EXPECT_EQ(after.baudRate, 9600u);
    EXPECT_EQ(after.byteSize, 8);
    EXPECT_EQ(after.stopBits, kStopOne);
    EXPECT_EQ(edit(1067)->text(), str("ttyV0 线路设置已更改：9600 8N1"));
}

INSTANTIATE_TEST_SUITE_P(Table, RefusedSettingTest,
                         ::testing::Values(RefusedChoice{"FourDataBits", 1008, 0, 4},
                                           // 1.5 stop bits go with 5 data bits only.
                                           RefusedChoice{"OneAndAHalfStopBitsWithEight", 1009, 1, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// The port list is made anew each time it drops down: it then still shows
// the port that opens, however the ports around it changed; a port gone from
// it is said, and the port shown becomes the one that opens.
struct DropDownCase {
    const char* name;
    std::function<void(FakePortTree&)> meanwhile;
    const char* shown;  // empty: none
    const char* status;
};

void PrintTo(const DropDownCase& c, std::ostream* os) {
    *os << c.name;
}

class PortListDropDownTest : public MainWindowTest, public ::testing::WithParamInterface<DropDownCase> {
protected:
    void SetUp() override {
        tree.addPty("ttyS0");
        tree.addPty("ttyV0");
        create();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
};

TEST_P(PortListDropDownTest, ShowsThePortThatOpens) {
    TemplateComboBox* list = combo(1003);
    ASSERT_EQ(list->currentText(), QStringLiteral("ttyS0"));
    // The user's choice of ttyV0.
    list->setCurrentIndex(1);
    emit list->activated(1);
    ASSERT_EQ(dlg->m_strPortPath, tree.devicePath("ttyV0"));
    const QString before = edit(1067)->text();

    GetParam().meanwhile(tree);
    // Alt+Down drops the list down, Esc closes it with no choice made.
    QTest::keyClick(list, Qt::Key_Down, Qt::AltModifier);
    QTest::keyClick(list->view(), Qt::Key_Escape);
    EXPECT_TRUE(waitFor([&] { return !list->view()->isVisible(); }));

    const QString shown = QString::fromUtf8(GetParam().shown);
    EXPECT_EQ(list->currentText(), shown);
    EXPECT_EQ(edit(1067)->text(), *GetParam().status ? str(GetParam().status) : before);
    if (shown.isEmpty()) {
        EXPECT_FALSE(button(1000)->isEnabled());
        EXPECT_TRUE(prompter.texts().contains(str("对不起!您的电脑没有串口，无法使用此程序")));
        return;
    }
    EXPECT_EQ(dlg->m_strPortPath, tree.devicePath(shown.toStdString()));

    // What opens is the port shown, and the greyed list goes on showing it.
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen) << prompter.texts().join(u'|').toStdString();
    EXPECT_FALSE(list->isEnabled());
    EXPECT_EQ(list->currentText(), shown);
    int error = 0;
    EXPECT_EQ(openSerialDevice(tree.devicePath(shown.toStdString()), tree.lockFolder(), error), nullptr);
    EXPECT_EQ(error, EBUSY);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortListDropDownTest,
    ::testing::Values(DropDownCase{"NothingChanged", [](FakePortTree&) {}, "ttyV0", ""},
                      // Sorted before it: the port chosen moves down the list.
                      DropDownCase{"APortCameBeforeIt", [](FakePortTree& ports) { ports.addPty("ttyACM0"); }, "ttyV0", ""},
                      DropDownCase{"ItsPortWent", [](FakePortTree& ports) { ports.removeLink("ttyV0"); }, "ttyS0",
                                   "ttyV0 已不在端口列表中，现选 ttyS0"},
                      DropDownCase{"EveryPortWent",
                                   [](FakePortTree& ports) {
                                       ports.removeLink("ttyS0");
                                       ports.removeLink("ttyV0");
                                   },
                                   "", "ttyV0 已不在端口列表中"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PortGroupTest, ResumingReceiveDiscardsWhatArrivedWhileStopped) {
    clickOpen();
    QTest::mouseClick(check(1022), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_bRecvEnable);

    const auto device = dlg->m_hComm.load();
    // Bytes from the device side of the pseudo-terminal.
    ASSERT_TRUE(tree.writeToPeer("ttyV0", "abc"));
    ASSERT_TRUE(device->waitReadable(2000));
    int count = 0;
    ASSERT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 3);

    QTest::mouseClick(check(1022), Qt::LeftButton);
    EXPECT_TRUE(dlg->m_bRecvEnable);
    ASSERT_EQ(device->queued(count), 0);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace quillon::test
