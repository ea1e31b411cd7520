// The status line 1067: what it says after an open and after a refusal,
// while the message boxes keep their own texts.
#include "HolderChild.h"
#include "MainWindowTestSupport.h"
#include "StatusTexts.h"
#include "WaitFor.h"

#include <QTest>
#include <cerrno>

#include <cerrno>

namespace quillon::test {
namespace {

class StatusLineTest : public MainWindowTest {
protected:
    void SetUp() override {
        tree.addPty("ttyV0");
        create();
        dlg->show();
    }
    void clickOpen() { QTest::mouseClick(button(1000), Qt::LeftButton); }
    QString status() const { return edit(1067)->text(); }
};

TEST_F(StatusLineTest, AnOpenNamesThePortAndTheSettingsInEffect) {
    check(1024)->click();  // a rate of one's own
    edit(1016)->setText(QStringLiteral("57600"));
    ASSERT_EQ(dlg->m_nBaudRate, 57600u);
    clickOpen();
    ASSERT_TRUE(dlg->m_bPortOpen);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(status(), str("ttyV0 已打开：57600 8N1"));
}

TEST_F(StatusLineTest, ARefusalKeepsItsBoxAndNamesTheHolder) {
    HolderChild child(HoldBy::LockFile, tree.devicePath("ttyV0"), tree.lockFolder());
    clickOpen();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("串口打开错误:16")) << "the box as it was";
    EXPECT_EQ(status(), str("ttyV0 正被 portholder（进程 %1）占用").arg(child.pid()));
    EXPECT_FALSE(dlg->m_bPortOpen);
}

TEST_F(StatusLineTest, AMissingPortIsSaidToBeMissing) {
    tree.removeLink("ttyV0");
    clickOpen();
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("串口打开错误:2"));
    EXPECT_TRUE(status().startsWith(str("ttyV0 不存在")));
}

// The line says what is true now: a change of settings shows those read
// back, a close says the port is closed, also while its device was away.
TEST_F(StatusLineTest, FollowsTheSettingsAndTheClose) {
    clickOpen();
    ASSERT_TRUE(dlg->m_bPortOpen);
    ASSERT_EQ(status(), str("ttyV0 已打开：115200 8N1"));
    const auto choose = [&](int id, int index) {
        combo(id)->setCurrentIndex(index);
        emit combo(id)->activated(index);
    };
    choose(1006, 6);  // 9600
    EXPECT_EQ(status(), str("ttyV0 线路设置已更改：9600 8N1"));
    choose(1009, 2);  // two stop bits
    EXPECT_EQ(status(), str("ttyV0 线路设置已更改：9600 8N2"));
    check(1024)->click();
    edit(1016)->setText(QStringLiteral("57600"));
    EXPECT_EQ(status(), str("ttyV0 线路设置已更改：57600 8N2"));
    // A pseudo-terminal carries no parity: the line shows what the driver
    // reports, not what was asked.
    choose(1007, 2);  // even
    EXPECT_EQ(status(), str("ttyV0 线路设置已更改：57600 8N2"));
    EXPECT_TRUE(prompter.messages.empty());

    clickOpen();
    ASSERT_FALSE(dlg->m_bPortOpen);
    EXPECT_EQ(status(), str("ttyV0 已关闭"));

    // Closed while its device is awaited.
    clickOpen();
    ASSERT_TRUE(dlg->m_bPortOpen);
    tree.hangUp("ttyV0");
    ASSERT_TRUE(waitFor([&] { return status() == str("ttyV0 已断开，等待设备重新接入…"); })) << status().toStdString();
    clickOpen();
    ASSERT_FALSE(dlg->m_bPortOpen);
    EXPECT_EQ(status(), str("ttyV0 已关闭"));
}

struct SentenceCase {
    const char* what;
    QString sentence;
    const char* mustSay;
};

void PrintTo(const SentenceCase& c, std::ostream* os) {
    *os << c.what;
}

class StatusSentences : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(StatusSentences, SayWhatTheUserNeeds) {
    EXPECT_TRUE(GetParam().sentence.contains(QString::fromUtf8(GetParam().mustSay)))
        << GetParam().sentence.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusSentences,
    ::testing::Values(
        SentenceCase{"rounded rate as read back",
                     statusOpened("ttyUSB0", {{115384, 8, kParityNone, kStopOne}}, "FT232R USB UART"),
                     "ttyUSB0 已打开：115384 8N1，FT232R USB UART"},
        // Not what was asked for shown as if it were in effect.
        SentenceCase{"settings that cannot be read back",
                     statusOpened("ttyUSB0", {{115200, 8, kParityNone, kStopOne}, EIO}, "FT232R USB UART"),
                     "ttyUSB0 已打开，但读不回线路设置（错误 5），FT232R USB UART"},
        SentenceCase{"a return whose settings cannot be read back",
                     statusBack("ttyUSB0", {{115200, 8, kParityNone, kStopOne}, EIO}),
                     "设备已回来，ttyUSB0 已重新打开，但读不回线路设置（错误 5）"},
        SentenceCase{"a change whose settings cannot be read back",
                     statusSettingsChanged("ttyUSB0", {{115200, 8, kParityNone, kStopOne}, EIO}),
                     "ttyUSB0 线路设置已更改，但读不回线路设置（错误 5）"},
        SentenceCase{"a refused change whose settings cannot be read back",
                     statusSettingsRefused("ttyUSB0", {{115200, 8, kParityNone, kStopOne}, EIO}),
                     "ttyUSB0 不接受所选设置，且读不回线路设置（错误 5）"},
        SentenceCase{"the chosen port gone, none instead", statusChosenGone("ttyUSB0", ""), "ttyUSB0 已不在端口列表中"},
        SentenceCase{"a returned adapter that cannot carry the settings", statusRefused("ttyUSB0", EINVAL),
                     "ttyUSB0 不接受当前的线路设置"},
        SentenceCase{"mark parity, 1.5 stop bits", lineSettingsText({9600, 5, kParityMark, kStopOneAndHalf}), "9600 5M1.5"},
        SentenceCase{"space parity, two stop bits", lineSettingsText({9600, 7, kParitySpace, kStopTwo}), "9600 7S2"},
        SentenceCase{"ModemManager gets its udev remedy", statusBusy("ttyACM0", {{812, "ModemManager"}}),
                     "ID_MM_DEVICE_IGNORE"},
        SentenceCase{"brltty gets its remedy", statusBusy("ttyUSB0", {{640, "brltty"}}), "卸载 brltty"},
        SentenceCase{"several holders all named", statusBusy("ttyUSB0", {{7, "minicom"}, {9, "picocom"}}),
                     "minicom（进程 7）、picocom（进程 9）"},
        SentenceCase{"no holder in sight", statusBusy("ttyS0", {}), "其他程序"},
        SentenceCase{"the group and the command to join it", statusNoAccess("ttyUSB0", "dialout"),
                     "sudo usermod -aG dialout $USER"},
        SentenceCase{"a refused drop of RTS names the line and the code", statusLineRefused(kLineRts, false, EPROTO),
                     "RTS 置为无效失败，错误 71"},
        SentenceCase{"greyed lamps name the refused read", lampsTooltip({false, 0, EIO}, false), "错误 5"}),
    [](const auto& row) {
        std::string name = row.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

}  // namespace
}  // namespace quillon::test
