// The status line 1067: what it says after an open and after a refusal,
// while the message boxes keep their own texts.
#include "HolderChild.h"
#include "MainWindowTestSupport.h"
#include "StatusTexts.h"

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
