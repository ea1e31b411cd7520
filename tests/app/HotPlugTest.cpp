// Unplug and return with the window: the open port's pseudo-terminal closes
// under the program, and a new one is linked under the same name. The window
// stays open throughout; the session goes on where it was.
#include "OpenPortFixture.h"
#include "Watchdog.h"
#include "WindowHotPlug.h"

#include <QMetaObject>
#include <filesystem>

namespace quillon::test {
namespace {

class HotPlugTest : public OpenPortTest {
protected:
    void TearDown() override {
        OpenPortTest::TearDown();
        // The close stops the hot-plug watch and the workers; one that hangs
        // fails here within seconds.
        Watchdog guard("closing the window");
        dlg.reset();
    }

    QString status() const { return edit(1067)->text(); }

    // Pumps until every call posted to the window so far has run: one
    // posted now runs after them.
    bool postedCallsRun() {
        bool ran = false;
        QMetaObject::invokeMethod(dlg.get(), [&ran] { ran = true; }, Qt::QueuedConnection);
        return waitFor([&] { return ran; });
    }
};

TEST_F(HotPlugTest, TheWindowStaysOpenWhileTheDeviceIsGoneAndGoesOnWhenItReturns) {
    // A session under way: received bytes shown and counted.
    deviceSends("ab");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("ab"); }));
    const std::string oldPts = tree.linkTarget("ttyV0");

    tree.hangUp("ttyV0");
    ASSERT_TRUE(waitFor([&] { return status() == str("ttyV0 已断开，等待设备重新接入…"); }));
    EXPECT_TRUE(dlg->m_bPortOpen);
    EXPECT_EQ(button(1000)->text(), str("关闭串口"));
    EXPECT_FALSE(combo(1003)->isEnabled());
    EXPECT_FALSE(dlg->m_hComm.valid()) << "the device let go";
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(oldPts); }))
        << "the descriptor closed, so the old pseudo-terminal went";
    EXPECT_TRUE(prompter.messages.empty()) << "no box: the status line says it";

    tree.plugAgain("ttyV0");
    ASSERT_TRUE(waitFor([&] { return dlg->m_hComm.valid(); }));
    EXPECT_EQ(status(), str("设备已回来，ttyV0 已重新打开：115200 8N1"));
    deviceSends("cd");
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("abcd"); }));
    EXPECT_TRUE(waitFor([&] { return recvCount() == str("接收：4"); })) << "the counter goes on";
    dlg->m_editSend->setPlainText(QStringLiteral("xy"));
    ctrlEnter(dlg->m_editSend);
    EXPECT_TRUE(deviceReceives(2)) << "sent to the returned device";
    EXPECT_EQ(received, "xy");
}

// A USB adapter can come back under another name (ttyUSB0 as ttyUSB1 when
// the old node was still held); the watch offers it by its serial number.
TEST_F(HotPlugTest, AnAdapterBackUnderANewNameIsListedAndReopenedUnderIt) {
    tree.hangUp("ttyV0");
    ASSERT_TRUE(waitFor([&] { return !dlg->m_hComm.valid() && status().contains(str("等待")); }));
    // The old name goes with the old node; were its link left, it could
    // point at the new pseudo-terminal (the kernel reuses the number) and
    // the watch would take the device up under the old name first.
    tree.removeLink("ttyV0");
    tree.addPty("ttyV1");
    WindowHotPlug offer(*dlg);
    offer.deviceBack(dlg->m_hotPlugOpening, "ttyV1");
    ASSERT_TRUE(waitFor([&] { return dlg->m_hComm.valid(); }));
    EXPECT_EQ(combo(1003)->currentText(), str("ttyV1"));
    ASSERT_TRUE(tree.writeToPeer("ttyV1", "ab"));
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("ab"); }));

    // Closed and opened again by the user: the new name is what opens.
    QTest::mouseClick(button(1000), Qt::LeftButton);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    EXPECT_TRUE(status().startsWith(str("ttyV1 已打开"))) << status().toStdString();
    EXPECT_TRUE(prompter.messages.empty());
}

// The watch's report that the device went was posted, and the user closed
// and opened the port again before the window got to it: the report is
// about a device the window no longer has.
TEST_F(HotPlugTest, ALateReportOfAnEarlierOpeningLeavesTheNewOpeningAlone) {
    const std::uint64_t first = dlg->m_hotPlugOpening;
    QTest::mouseClick(button(1000), Qt::LeftButton);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    ASSERT_NE(dlg->m_hotPlugOpening, first);
    const QString opened = status();
    ASSERT_TRUE(opened.startsWith(str("ttyV0 已打开"))) << opened.toStdString();

    WindowHotPlug late(*dlg);
    late.deviceGone(first);
    ASSERT_TRUE(postedCallsRun());
    EXPECT_EQ(status().toStdString(), opened.toStdString());
    EXPECT_TRUE(dlg->m_hComm.valid());
    deviceSends("ab");
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("ab"); }));

    // The new opening's own report is taken.
    tree.hangUp("ttyV0");
    EXPECT_TRUE(waitFor([&] { return status() == str("ttyV0 已断开，等待设备重新接入…"); }));
}

TEST_F(HotPlugTest, ClosingWhileWaitingEndsTheWait) {
    tree.hangUp("ttyV0");
    ASSERT_TRUE(waitFor([&] { return !dlg->m_hComm.valid() && status().contains(str("等待")); }));
    QTest::mouseClick(button(1000), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_bPortOpen);
    EXPECT_EQ(button(1000)->text(), str("打开串口"));
    tree.plugAgain("ttyV0");
    // The port is the user's to open again, and opens as usual.
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    EXPECT_TRUE(status().startsWith(str("ttyV0 已打开"))) << status().toStdString();
    EXPECT_TRUE(prompter.messages.empty());
}

}  // namespace
}  // namespace quillon::test
