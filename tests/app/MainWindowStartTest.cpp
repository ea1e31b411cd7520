/*
 * Checks the main window as it stands after creation, then how its port list, hot keys and two
 * number fields react to input. Ports that a test wants listed at the start must be in the fake
 * tree before create(), which builds the window over that tree; with an empty tree the start
 * raises a message, which the prompter records. The tests act on controls found by their numeric
 * id and compare what these show with the window's own members, so a control and its member that
 * drift apart fail here. Tests that send keys or move the focus show the window first.
 */
#include "CHexEdit.h"
#include "CMaskedEdit.h"
#include "CRecvView.h"
#include "MainWindowTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace quillon::test {
namespace {

using MainWindowStartTest = MainWindowTest;

// One port is enough to keep the start free of messages and to leave the open button enabled.
TEST_F(MainWindowStartTest, EveryControlAndMemberStartsAtItsDefault) {
    tree.addPty("ttyV0");
    CQuillonDlg& w = create();

    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(w.objectName(), QStringLiteral("102"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quillon V1.1.4 (https://quillon.example.org)"));
    EXPECT_FALSE(w.windowIcon().isNull());

    EXPECT_EQ(combo(1003)->currentText(), QStringLiteral("ttyV0"));
    EXPECT_EQ(combo(1006)->currentText(), QStringLiteral("115200"));
    EXPECT_FALSE(combo(1006)->isHidden());
    // The rate is held by two controls, the visible list 1006 and the hidden edit 1016, and both
    // have to start at the same value.
    EXPECT_TRUE(edit(1016)->isHidden());
    EXPECT_EQ(edit(1016)->text(), QStringLiteral("115200"));
    EXPECT_EQ(edit(1016)->maxLength(), 6);
    EXPECT_EQ(combo(1007)->currentText(), str("无校验"));
    EXPECT_EQ(combo(1008)->currentText(), str("8位"));
    EXPECT_EQ(combo(1009)->currentText(), str("1位"));
    EXPECT_EQ(combo(1036)->currentIndex(), 0);
    EXPECT_EQ(combo(1036)->currentText(), str("多机通讯功能关"));

    // Both fields show the one address in m_byAddress: 1040 in decimal with three digits, 1041 in
    // hex with two. 1041 is disabled because it only follows 1040.
    EXPECT_EQ(edit(1040)->text(), QStringLiteral("001"));
    EXPECT_EQ(edit(1041)->text(), QStringLiteral("01"));
    EXPECT_FALSE(edit(1041)->isEnabled());
    EXPECT_EQ(edit(1068)->text(), QStringLiteral("1"));
    EXPECT_EQ(edit(1050)->text(), str("发送：0"));
    EXPECT_EQ(edit(1053)->text(), str("接收：0"));
    EXPECT_TRUE(edit(1067)->text().isEmpty());

    for (int id : {1024, 1057}) EXPECT_TRUE(check(id)->isChecked()) << id;
    for (int id : {1022, 1023, 1029, 1032, 1033, 1049, 1058, 1059}) EXPECT_FALSE(check(id)->isChecked()) << id;

    EXPECT_EQ(button(1000)->text(), str("打开串口"));
    EXPECT_TRUE(button(1000)->isEnabled());
    EXPECT_EQ(button(1018)->text(), QStringLiteral("发送CTRL+ENTER"));
    EXPECT_FALSE(button(1018)->isEnabled());
    EXPECT_TRUE(button(1018)->isDefault());

    EXPECT_FALSE(w.m_bPortOpen);
    EXPECT_FALSE(w.m_hComm.valid());
    EXPECT_FALSE(w.m_bRecvEnable);
    EXPECT_FALSE(w.m_bSendRequest);
    EXPECT_FALSE(w.m_bHexDisplay);
    EXPECT_FALSE(w.m_bHexSend);
    EXPECT_FALSE(w.m_bLoopSending);
    EXPECT_FALSE(w.m_bDbcsPending);
    EXPECT_EQ(w.m_nPortCount, 1);
    // The list shows the bare name, while the member holds the full device path.
    EXPECT_EQ(w.m_strPortPath, tree.devicePath("ttyV0"));
    EXPECT_EQ(w.lineSettings(), (LineSettings{115200, 8, kParityNone, kStopOne}));
    EXPECT_EQ(w.m_byAddress, 1);
    // The member counts in steps of 100 per unit of the field, so the "1" shown in 1068 is 100
    // here.
    EXPECT_EQ(w.m_nLoopInterval, 100);
    EXPECT_EQ(w.m_nSendCount, 0);
    EXPECT_EQ(w.m_nRecvCount, 0);
    EXPECT_EQ(w.m_dlgAddBytes.m_nAppendType, 0);
    EXPECT_EQ(w.m_dlgAddBytes.m_byAppendByte, 1);
}

// Compares pointers, so a member bound to another control fails even if that control holds the
// same content. The tree is empty here, which does not affect the binding.
TEST_F(MainWindowStartTest, MembersAreBoundToTheirControls) {
    CQuillonDlg& w = create();
    EXPECT_EQ(static_cast<QWidget*>(w.m_editSend), item(1014));
    EXPECT_EQ(static_cast<QWidget*>(w.m_editRecv), item(1001));
    EXPECT_EQ(w.m_btnSend, item(1018));
    EXPECT_EQ(static_cast<QWidget*>(w.m_editAddrDec), item(1040));
    EXPECT_EQ(static_cast<QWidget*>(w.m_editAddrHex), item(1041));
    EXPECT_EQ(w.m_editSendCount, item(1050));
    EXPECT_EQ(w.m_editRecvCount, item(1053));
    EXPECT_EQ(w.m_chkSendFile, item(1058));
    EXPECT_EQ(w.m_chkRecvFile, item(1059));
    EXPECT_EQ(w.m_editStatus, item(1067));
    EXPECT_EQ(w.m_editLoopTime, item(1068));
    EXPECT_EQ(w.m_chkLoopSend, item(1032));
}

TEST_F(MainWindowStartTest, NoPortShowsTheMessageAtStartAndAtEveryDropDown) {
    create();
    // Fatal on failure, because the next lines index the first message.
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("对不起!您的电脑没有串口，无法使用此程序"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
    EXPECT_FALSE(button(1000)->isEnabled());
    // Only the item that adds a network port, and none shown as chosen.
    EXPECT_EQ(combo(1003)->count(), 1);
    EXPECT_EQ(combo(1003)->currentIndex(), -1);
    // With no port chosen the path is the device folder and its slash, with no name after it.
    EXPECT_EQ(dlg->m_strPortPath, tree.roots().devRoot + "/");

    combo(1003)->showPopup();
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[1].text, str("对不起!您的电脑没有串口，无法使用此程序"));
    EXPECT_FALSE(button(1000)->isEnabled());

    // A port that appears later is found at the next drop-down.
    tree.addPty("ttyV0");
    combo(1003)->showPopup();
    combo(1003)->hidePopup();
    // Still two messages: a search that finds a port adds none.
    EXPECT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(combo(1003)->currentText(), QStringLiteral("ttyV0"));
    EXPECT_TRUE(button(1000)->isEnabled());
}

// Text order compares character by character, so "ttyV10" precedes "ttyV2" because '1' sorts
// before '2'. The ports are added the other way round, so neither insertion order nor numeric
// order would pass.
TEST_F(MainWindowStartTest, PortsAreListedInTextOrderWithTheFirstSelected) {
    tree.addPty("ttyV2");
    tree.addPty("ttyV10");
    create();
    ASSERT_EQ(combo(1003)->count(), 3) << "and the item that adds a network port";
    EXPECT_EQ(combo(1003)->itemText(0), QStringLiteral("ttyV10"));
    EXPECT_EQ(combo(1003)->itemText(1), QStringLiteral("ttyV2"));
    EXPECT_EQ(combo(1003)->currentIndex(), 0);
    EXPECT_EQ(dlg->m_strPortPath, tree.devicePath("ttyV10"));

    dlg->show();
    // The key changes the choice without opening the list, and the path has to follow it.
    QTest::keyClick(combo(1003), Qt::Key_Down);
    EXPECT_EQ(dlg->m_strPortPath, tree.devicePath("ttyV2"));

    // A drop-down rebuilds the list, which goes on showing the port chosen:
    // the one that opens.
    combo(1003)->showPopup();
    combo(1003)->hidePopup();
    EXPECT_EQ(combo(1003)->currentIndex(), 1);
    EXPECT_EQ(dlg->m_strPortPath, tree.devicePath("ttyV2"));
}

TEST_F(MainWindowStartTest, EscapeDoesNotCloseTheWindowButClosingDoes) {
    CQuillonDlg& w = create();
    w.show();
    // Sent to a child control as well as to the window, since a key that a child ignores is passed
    // on to its parent.
    QTest::keyClick(check(1022), Qt::Key_Escape);
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());

    // No port is open, so the flags are set by hand; otherwise their clearing by close() could not
    // be seen.
    w.m_bRecvThreadRun = true;
    w.m_bSendThreadRun = true;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.isVisible());
    // The workers were told to stop before any control went away.
    EXPECT_FALSE(w.m_bRecvThreadRun);
    EXPECT_FALSE(w.m_bSendThreadRun);
    // A wait of zero succeeds only if closing has already signalled m_wake; the cleared flags
    // alone would not rouse a worker waiting on it.
    EXPECT_TRUE(w.m_wake.wait(0));
}

TEST_F(MainWindowStartTest, SendAreaIsLimitedTo4096Bytes) {
    CQuillonDlg& w = create();
    EXPECT_EQ(w.m_editSend->textLimit(), 4096);
}

TEST_F(MainWindowStartTest, PasteHotKeysReachTheSendAreaFromAnyControl) {
    CQuillonDlg& w = create();
    w.show();
    w.activateWindow();
    // Keyboard focus takes effect only in an active window, so this has to come before setFocus().
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    check(1022)->setFocus();

    // Ctrl+H reads the clipboard as pairs of hex digits, 41 and 42, and inserts "AB"; Ctrl+D
    // inserts the same four characters as they are.
    QGuiApplication::clipboard()->setText(QStringLiteral("4142"));
    QTest::keyClick(check(1022), Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.m_editSend->toPlainText(), QStringLiteral("AB"));

    QTest::keyClick(check(1022), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(w.m_editSend->toPlainText(), QStringLiteral("AB4142"));

    // Also where an editor has the focus and could take the key itself.
    w.m_editLoopTime->setFocus();
    QTest::keyClick(w.m_editLoopTime, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.m_editSend->toPlainText(), QStringLiteral("AB4142AB"));
    w.m_editSend->setFocus();
    // With the send area itself focused the text must grow by one "AB", not two: the key is
    // handled once.
    QTest::keyClick(w.m_editSend, Qt::Key_H, Qt::ControlModifier);
    EXPECT_EQ(w.m_editSend->toPlainText(), QStringLiteral("AB4142ABAB"));
    EXPECT_EQ(w.m_editLoopTime->text(), QStringLiteral("1"));
}

// One row of a field test: the text entered, the text expected afterwards and the member's value.
// In the address test `shown` is the text of the hex field, not of the field typed into.
struct FieldCase {
    const char* typed;
    const char* shown;
    int value;
};

TEST_F(MainWindowStartTest, PeriodFieldNormalisesWhatIsTyped) {
    CQuillonDlg& w = create();
    w.show();
    // The field keeps to 1 through 1000, with empty text counting as 1 and leading zeros dropped;
    // the member is 100 times the result. "0050" becomes "50" and gives 5000, "2000" becomes
    // "1000" and gives 100000.
    const FieldCase cases[] = {{"0", "1", 100}, {"", "1", 100}, {"2000", "1000", 100000}, {"0050", "50", 5000},
                               {"7", "7", 700}};
    for (const FieldCase& c : cases) {
        w.m_editLoopTime->selectAll();
        // insert() edits as a paste or a typed text does.
        w.m_editLoopTime->insert(QString::fromLatin1(c.typed));
        EXPECT_EQ(w.m_editLoopTime->text(), QString::fromLatin1(c.shown)) << c.typed;
        // The cursor has to end behind the rewritten text, or the next digit typed would land in
        // the wrong place.
        EXPECT_EQ(w.m_editLoopTime->cursorPosition(), w.m_editLoopTime->text().size()) << c.typed;
        EXPECT_EQ(w.m_nLoopInterval, c.value) << c.typed;
    }
    // Typed key by key, "2000" passes through 2, 20 and 200 on its way.
    w.m_editLoopTime->selectAll();
    // The first key replaces the selection and the limit acts only on the last one, when 200
    // becomes 2000.
    QTest::keyClicks(w.m_editLoopTime, QStringLiteral("2000"));
    EXPECT_EQ(w.m_editLoopTime->text(), QStringLiteral("1000"));
    EXPECT_EQ(w.m_nLoopInterval, 100000);
}

TEST_F(MainWindowStartTest, AddressFieldFollowsTheDecimalAddress) {
    CQuillonDlg& w = create();
    w.show();
    // Values above 255 are held at 255, and empty text counts as 0. The hex side is padded to two
    // capital digits, so 10 gives "0A".
    const FieldCase cases[] = {{"", "00", 0},      {"001", "01", 1},   {"10", "0A", 10},
                               {"255", "FF", 255}, {"256", "FF", 255}, {"999", "FF", 255}};
    for (const FieldCase& c : cases) {
        w.m_editAddrDec->selectAll();
        w.m_editAddrDec->insert(QString::fromLatin1(c.typed));
        // Only a value over the limit is rewritten: "256" and "999" turn into "255", while "001"
        // keeps its zeros and empty text stays empty, unlike in the period field.
        const QString dec = c.value == 255 ? QStringLiteral("255") : QString::fromLatin1(c.typed);
        EXPECT_EQ(w.m_editAddrDec->text(), dec) << c.typed;
        EXPECT_EQ(w.m_editAddrHex->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(w.m_byAddress, c.value) << c.typed;
    }
}

}  // namespace
}  // namespace quillon::test
