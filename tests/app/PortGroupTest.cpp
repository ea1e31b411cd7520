#include "CRecvView.h"
#include "MainWindowTestSupport.h"
#include "SerialDevice.h"
#include "WaitFor.h"

#include <QTest>

#include <chrono>
#include <memory>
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
