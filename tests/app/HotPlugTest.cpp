// Unplug and return with the window: the open port's pseudo-terminal closes
// under the program, and a new one is linked under the same name. The window
// stays open throughout; the session goes on where it was.
#include "FileTestSupport.h"
#include "HolderChild.h"
#include "ModemShim.h"
#include "Watchdog.h"
#include "WindowHotPlug.h"

#include <QMetaObject>
#include <filesystem>
#include <thread>

namespace quillon::test {
namespace {

class HotPlugTest : public FileTest {
protected:
    void TearDown() override {
        shim::setDriver(shim::Driver::None);
        FileTest::TearDown();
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
    // Unplugs the device and waits until the window says it awaits it.
    void unplug() {
        tree.hangUp("ttyV0");
        ASSERT_TRUE(waitFor([&] { return !dlg->m_hComm.valid() && status().contains(str("等待")); }));
    }
    void replug() {
        tree.plugAgain("ttyV0");
        ASSERT_TRUE(waitFor([&] { return dlg->m_hComm.valid(); }));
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

// A board that resets when DTR moves drops off the bus right when the port
// sets its lines: the device hangs up while it is being taken up, by the
// user's open or at its return. The window must not be left holding the
// dead descriptor (refusing every return); it awaits the device instead.
class HangUpWhileTakenUp : public HotPlugTest, public ::testing::WithParamInterface<bool> {
protected:
    // The next change of DTR or RTS unplugs the device, and returns only
    // once the watch has seen the hang-up, as a board that resets at once.
    void hangUpAtTheLines() {
        shim::setDriver(shim::Driver::Full);
        shim::onOutputChange([this] {
            if (hungUpAtTheLines) return;
            hungUpAtTheLines = true;
            tree.hangUp("ttyV0");
            const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!dlg->hotPlugWatch().awaiting() && std::chrono::steady_clock::now() < guard)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // The watch lets go of what it found gone right after it says so.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        });
    }
    bool hungUpAtTheLines = false;
};

TEST_P(HangUpWhileTakenUp, TheDeviceIsAwaitedAndTakenUpWhenItReturns) {
    const bool atTheReturn = GetParam();
    if (atTheReturn) {
        unplug();
        hangUpAtTheLines();
        tree.plugAgain("ttyV0");
    } else {
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_FALSE(dlg->m_bPortOpen);
        hangUpAtTheLines();
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_TRUE(dlg->m_bPortOpen);
    }
    ASSERT_TRUE(waitFor([&] { return hungUpAtTheLines; }));
    EXPECT_TRUE(waitFor([&] { return !dlg->m_hComm.valid() && status().contains(str("等待")); }))
        << "the dead device let go, the window awaits it: " << status().toStdString();
    shim::setDriver(shim::Driver::None);
    replug();
    EXPECT_TRUE(status().startsWith(str("设备已回来"))) << status().toStdString();
    deviceSends("ok");
    EXPECT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("ok")); }));
}

INSTANTIATE_TEST_SUITE_P(Steps, HangUpWhileTakenUp, ::testing::Values(false, true),
                         [](const auto& row) { return row.param ? "AtTheReturn" : "AtTheOpen"; });

// What the user sends while the device is gone never reaches it later.
TEST_F(HotPlugTest, ASendWhileTheDeviceIsGoneIsRefusedAndNothingLeavesAfterItsReturn) {
    unplug();
    dlg->m_editSend->setPlainText(QStringLiteral("stale"));
    ctrlEnter(dlg->m_editSend);
    EXPECT_EQ(status(), str("ttyV0 已断开，数据未发送"));
    EXPECT_FALSE(dlg->m_bSendRequest) << "nothing queued";
    EXPECT_TRUE(prompter.messages.empty()) << "no box: the status line says it";
    replug();
    // What the device gets next is the next send, and nothing before it.
    dlg->m_editSend->setPlainText(QStringLiteral("new"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, "new");
    EXPECT_TRUE(waitFor([&] { return sendCount() == str("发送：3"); })) << sendCount().toStdString();
}

TEST_F(HotPlugTest, ASendAskedForJustBeforeTheUnplugIsDroppedWithIt) {
    dlg->m_editSend->setPlainText(QStringLiteral("stale"));
    tree.hangUp("ttyV0");
    // The watch has let the device go; the window has not yet heard of it.
    // A send asked for now (a tick, a click) finds no device to go to.
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dlg->m_hComm.valid() && std::chrono::steady_clock::now() < guard) std::this_thread::yield();
    ASSERT_FALSE(dlg->m_hComm.valid());
    dlg->m_bSendRequest = true;
    dlg->m_wake.notify();
    ASSERT_TRUE(waitFor([&] { return status().contains(str("等待")); }));
    replug();
    dlg->m_editSend->setPlainText(QStringLiteral("new"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, "new") << "the request made before the unplug went out after the return";
}

TEST_F(HotPlugTest, AutomaticResendSkipsItsTicksWhileTheDeviceIsGoneAndGoesOnAfter) {
    check(1032)->setChecked(true);
    dlg->m_editSend->setPlainText(QStringLiteral("t"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(dlg->m_timerResend.isActive());
    ASSERT_TRUE(deviceReceives(1));
    unplug();
    const std::int32_t sentBefore = dlg->m_nSendCount.load();
    for (int i = 0; i < 3; ++i) {
        dlg->OnTimer();
        EXPECT_FALSE(dlg->m_bSendRequest) << "a tick while the device is gone asks for nothing";
        QTest::qWait(5);
    }
    EXPECT_EQ(dlg->m_nSendCount.load(), sentBefore) << "nothing counted";
    EXPECT_TRUE(dlg->m_timerResend.isActive()) << "automatic resend goes on";
    replug();
    received.clear();
    EXPECT_TRUE(deviceReceives(2)) << "the ticks after the return send again";
}

TEST_F(HotPlugTest, TheReceiveFileStaysOpenAcrossTheUnplugAndGetsWhatComesAfter) {
    const QString file = path(QStringLiteral("recv.txt"));
    click(1059, file);
    ASSERT_TRUE(check(1059)->isChecked());
    deviceSends("before|");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("before|"); }));
    unplug();
    replug();
    deviceSends("after");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("before|after"); }));
    EXPECT_TRUE(check(1059)->isChecked());
    EXPECT_TRUE(waitFor([&] { return fileText(file) == "before|after"; })) << fileText(file);
}

// A device back but held by another program (a modem manager probing it,
// brltty): the line says why it is not taken up, once for each cause, and
// the device is taken up as soon as it is free.
TEST_F(HotPlugTest, AReturnedDeviceThatIsRefusedSaysWhyOnceAndIsTakenUpWhenFree) {
    unplug();
    auto holder = std::make_unique<HolderChild>(HoldBy::LockFile, tree.devicePath("ttyV0"), tree.lockFolder());
    tree.plugAgain("ttyV0");
    const QString busy = str("ttyV0 正被 portholder（进程 %1）占用").arg(holder->pid());
    ASSERT_TRUE(waitFor([&] { return status() == busy; })) << status().toStdString();
    EXPECT_TRUE(prompter.messages.empty()) << "no box: the user asked for nothing";

    // Offered again with the same refusal: not said again.
    dlg->ShowStatus(QStringLiteral("x"));
    WindowHotPlug offer(*dlg);
    offer.deviceBack(dlg->m_hotPlugOpening, "ttyV0");
    ASSERT_TRUE(postedCallsRun());
    EXPECT_EQ(status(), QStringLiteral("x"));
    EXPECT_FALSE(dlg->m_hComm.valid());

    holder.reset();
    ASSERT_TRUE(waitFor([&] { return dlg->m_hComm.valid(); }));
    EXPECT_TRUE(status().startsWith(str("设备已回来"))) << status().toStdString();
}

}  // namespace
}  // namespace quillon::test
