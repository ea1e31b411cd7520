// The conversation through the real window, the device a pseudo-terminal:
// the menu's items, a device that answers a read with a good and then a bad
// CRC while "显示发送" and the receive file are on, frames with verdicts and
// meanings, the two windows as templates with their ids, and the reply rows
// as they are remembered.
#include "AppendBytesDriver.h"
#include "CAutoReplyDlg.h"
#include "CFrameSettingsDlg.h"
#include "ConversationChoices.h"
#include "OpenPortFixture.h"
#include "RecvViewMenu.h"
#include "Resource.h"
#include "ScratchConfig.h"

#include "text/Checksum.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>

#include <fstream>
#include <iterator>
#include <memory>

namespace quillon::test {
namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ConversationWindowTest : public OpenPortTest {
protected:
    void sendCrc() {
        ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
            chooseAppendKind(d, 4);
            clickOk(d);
        }));
    }
    std::string sendArea(std::size_t count) {
        const std::size_t before = received.size();
        QTest::mouseClick(button(1018), Qt::LeftButton);
        EXPECT_TRUE(deviceReceives(before + count));
        EXPECT_TRUE(sendDone(++sends));
        return received.substr(before);
    }
    int sends = 0;
};

TEST_F(ConversationWindowTest, TheConversationsItemsFollowTheAreasOwnBeforeThePlots) {
    const std::unique_ptr<QMenu> menu(dlg->m_editRecv->createContextMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 6);
    EXPECT_EQ(actions.last()->text(), str("绘图...\tF10"));
    const auto items = actions.mid(actions.size() - 6, 5);
    EXPECT_TRUE(items[0]->isSeparator());
    EXPECT_EQ(items[1]->text(), str("显示发送"));
    EXPECT_TRUE(items[1]->isCheckable() && !items[1]->isChecked());
    EXPECT_EQ(items[2]->text(), str("按帧显示"));
    EXPECT_TRUE(items[2]->isCheckable() && !items[2]->isChecked());
    EXPECT_EQ(items[3]->text(), str("帧设置..."));
    EXPECT_EQ(items[4]->text(), str("自动应答..."));
    EXPECT_FALSE(dlg->m_bShowSent || dlg->m_bFrameDisplay);

    dlg->m_editRecv->OnCommand(RecvCommand::ShowSent);
    dlg->m_editRecv->OnCommand(RecvCommand::Frames);
    EXPECT_TRUE(dlg->m_bShowSent && dlg->m_bFrameDisplay);
    const std::unique_ptr<QMenu> after(dlg->m_editRecv->createContextMenu());
    EXPECT_TRUE(after->actions()[after->actions().size() - 5]->isChecked());
    EXPECT_TRUE(after->actions()[after->actions().size() - 4]->isChecked());
}

// The device answers a read twice, right and then with its CRC one bit off;
// the receive file holds the sent and the received lines in order, as the
// area shows them.
TEST_F(ConversationWindowTest, BothDirectionsReachTheAreaAndTheReceiveFileInOrder) {
    const std::string path = tree.devicePath("conversation.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    QTest::mouseClick(check(1023), Qt::LeftButton);  // hex display
    QTest::mouseClick(check(1029), Qt::LeftButton);  // hex input
    sendCrc();
    dlg->m_editRecv->OnCommand(RecvCommand::ShowSent);
    const std::string answer("\x01\x03\x02\x00\x2A\x39\x9B", 7);
    std::string bad = answer;
    bad.back() ^= 1;
    dlg->m_editSend->setPlainText(QStringLiteral("01 03 00 00 00 01 "));
    for (const std::string& reply : {answer, bad}) {
        ASSERT_EQ(sendArea(8), std::string("\x01\x03\x00\x00\x00\x01\x84\x0A", 8));
        deviceSends(reply);
        const QString end = reply == bad ? str("39 9A ") : str("39 9B ");
        ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(end); })) << recvArea().toStdString();
    }
    const QString shown = str("→ 01 03 00 00 00 01 84 0A\r\n01 03 02 00 2A 39 9B \r\n"
                              "→ 01 03 00 00 00 01 84 0A\r\n01 03 02 00 2A 39 9A ");
    EXPECT_EQ(recvArea(), shown);
    // The file has the area's bytes, in the area's encoding (GBK: → is A1 FA).
    EXPECT_EQ(fileText(path), "\xA1\xFA 01 03 00 00 00 01 84 0A\r\n01 03 02 00 2A 39 9B \r\n"
                              "\xA1\xFA 01 03 00 00 00 01 84 0A\r\n01 03 02 00 2A 39 9A ");
    EXPECT_TRUE(waitFor([&] { return sendCount() == str("发送：16"); })) << sendCount().toStdString();
}

TEST_F(ConversationWindowTest, FramesShowVerdictsAndModbusMeanings) {
    dlg->m_editRecv->OnCommand(RecvCommand::Frames);
    CFrameSettingsDlg settings(dlg.get());
    FrameChoices choices;
    choices.silenceMs = QStringLiteral("20");
    choices.check = kChecksumCrc16Modbus;
    choices.modbus = true;
    dlg->m_frameChoices = choices;
    dlg->m_editRecv->OnCommand(RecvCommand::Frames);
    dlg->m_editRecv->OnCommand(RecvCommand::Frames);
    deviceSends(std::string("\x01\x03\x02\x00\x2A\x39\x9B", 7));
    const QString line = str("01 03 02 00 2A 39 9B  校验正确  从站 1 读保持寄存器 应答: 值 002A (42)\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(line); })) << recvArea().toStdString();
    deviceSends(std::string("\x01\x03\x02\x00\x2A\x39\x9A", 7));
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(str("校验错误 (应为 39 9B)\r\n")); }))
        << recvArea().toStdString();
    EXPECT_EQ(recvArea(), line + str("01 03 02 00 2A 39 9A  校验错误 (应为 39 9B)\r\n"));
}

TEST(ConversationWindows, AreTemplatesWithTheirIds) {
    CFrameSettingsDlg frames;
    EXPECT_EQ(frames.windowTitle(), QString::fromUtf8("帧设置"));
    EXPECT_NE(qobject_cast<QLineEdit*>(frames.GetDlgItem(1401)), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(frames.GetDlgItem(1402)), nullptr);
    auto* check = qobject_cast<QComboBox*>(frames.GetDlgItem(1403));
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(check->count(), 6);
    EXPECT_EQ(check->itemText(0), QString::fromUtf8("无"));
    EXPECT_EQ(check->itemText(1), QStringLiteral("CRC-16/MODBUS"));
    auto* modbus = qobject_cast<QCheckBox*>(frames.GetDlgItem(1404));
    ASSERT_NE(modbus, nullptr);
    EXPECT_EQ(modbus->text(), QString::fromUtf8("解析 Modbus RTU"));

    CAutoReplyDlg replies;
    EXPECT_EQ(replies.windowTitle(), QString::fromUtf8("自动应答"));
    auto* on = qobject_cast<QCheckBox*>(replies.GetDlgItem(1300));
    ASSERT_NE(on, nullptr);
    EXPECT_EQ(on->text(), QString::fromUtf8("启用自动应答"));
    EXPECT_EQ(qobject_cast<QComboBox*>(replies.GetDlgItem(1298))->count(), 6);
    for (int r = 0; r < 16; ++r) {
        EXPECT_NE(qobject_cast<QCheckBox*>(replies.GetDlgItem(1301 + 4 * r)), nullptr) << r;
        EXPECT_NE(qobject_cast<QLineEdit*>(replies.GetDlgItem(1302 + 4 * r)), nullptr) << r;
        EXPECT_NE(qobject_cast<QLineEdit*>(replies.GetDlgItem(1303 + 4 * r)), nullptr) << r;
        EXPECT_NE(qobject_cast<QLineEdit*>(replies.GetDlgItem(1304 + 4 * r)), nullptr) << r;
    }
}

TEST(ConversationChoices, DefaultSilenceFollowsTheLine) {
    FrameChoices frames;
    ReplyChoices replies;
    EXPECT_EQ(conversationRules(frames, replies, {9600, 8, kParityNone, kStopOne}).frames.silence,
              std::chrono::microseconds(3646));
    EXPECT_EQ(conversationRules(frames, replies, {115200, 8, kParityNone, kStopOne}).frames.silence,
              std::chrono::microseconds(2000));
    frames.silenceMs = QStringLiteral("15");
    frames.endHex = QStringLiteral("0d 0a");
    const ConversationRules rules = conversationRules(frames, replies, {9600, 8, kParityNone, kStopOne});
    EXPECT_EQ(rules.frames.silence, std::chrono::microseconds(15000));
    EXPECT_EQ(rules.frames.endBytes, "\r\n");
}

TEST(ConversationChoices, ReplyRowsComeBackExactlyAndAnythingElseIsNotTheList) {
    std::array<ReplyRow, kReplyRows> rows{};
    rows[0] = {true, QStringLiteral("01 03 ?? ?? 00 01"), QStringLiteral("01 03 02 00 2A"), 5};
    rows[15] = {false, QStringLiteral("FF"), QString(), 0};
    std::array<ReplyRow, kReplyRows> back{};
    ASSERT_TRUE(replyRowsFromJson(replyRowsToJson(rows), &back));
    EXPECT_TRUE(back == rows);

    QJsonArray badMatch = replyRowsToJson(rows);
    badMatch[1] = QJsonObject{{"on", true}, {"match", "0"}, {"reply", ""}, {"delay", 0}};
    EXPECT_FALSE(replyRowsFromJson(badMatch, nullptr));
    QJsonArray tooMany = replyRowsToJson(rows);
    tooMany.append(tooMany[0]);
    EXPECT_FALSE(replyRowsFromJson(tooMany, nullptr));
    EXPECT_FALSE(replyRowsFromJson(QJsonArray{QStringLiteral("01 03")}, nullptr));

    ReplyChoices typed;
    typed.rows[2].match = QStringLiteral("0103??");
    typed.rows[3].reply = QStringLiteral("01 0");
    const ReplyProblem problem = findReplyProblem(typed);
    EXPECT_EQ(problem.row, 3);
    EXPECT_EQ(problem.field, ReplyField::Reply);
    EXPECT_EQ(normalisedRow(typed.rows[2]).match, QStringLiteral("01 03 ??"));
}

}  // namespace
}  // namespace quillon::test
