// The quick-send window: opened beside the main window by its link and by
// F9, each row sent through the send worker's one path (multi-machine
// address, appended bytes and checksum as for the send button) without
// touching the send area, a row that does not read as bytes refused whole,
// and the rows kept across starts.
#include "AppendBytesDriver.h"
#include "OpenPortFixture.h"
#include "ScratchConfig.h"

#include "CQuickSendDlg.h"
#include "Checksum.h"
#include "DialogBuilder.h"
#include "RecvViewMenu.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>

namespace quillon::test {
namespace {

class QuickSendTest : public OpenPortTest {
protected:
    void TearDown() override { closeWindow(); }

    CQuickSendDlg* openByLink() {
        emit qobject_cast<QLabel*>(item(1090))->linkActivated(QStringLiteral("#"));
        return quick();
    }
    CQuickSendDlg* quick() const { return dlg->findChild<CQuickSendDlg*>(); }
    QLineEdit* field(int id) const { return qobject_cast<QLineEdit*>(quick()->GetDlgItem(id)); }
    void setRow(int row, const QString& name, const QString& content, bool hex) {
        field(1101 + row)->setText(name);
        field(1121 + row)->setText(content);
        qobject_cast<QCheckBox*>(quick()->GetDlgItem(1141 + row))->setChecked(hex);
    }
    void sendRow(int row) { QTest::mouseClick(qobject_cast<QPushButton*>(quick()->GetDlgItem(1161 + row)), Qt::LeftButton); }
    // Pumps until the device got `count` more bytes, and returns them.
    std::string got(std::size_t count) {
        const std::size_t before = received.size();
        EXPECT_TRUE(deviceReceives(before + count));
        return received.substr(before);
    }
    // Appended bytes of kind 4 with the algorithm at `kind`, chosen in the dialog.
    void chooseChecksum(int kind) {
        ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
            chooseAppendKind(d, 4);
            d.m_cbChecksum->setCurrentIndex(kind);
            emit d.m_cbChecksum->activated(kind);
            clickOk(d);
        }));
    }

    ScratchConfig config{tree.roots().configFolder};
};

TEST_F(QuickSendTest, OpensBesideTheMainWindowByItsLinkAndByF9) {
    auto* link = qobject_cast<QLabel*>(item(1090));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->text(), linkRichText(QString::fromUtf8("<a>快捷发送F9</a>")));
    ASSERT_EQ(quick(), nullptr) << "made when first opened";
    CQuickSendDlg* q = openByLink();
    ASSERT_NE(q, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(q));
    EXPECT_EQ(q->objectName(), QStringLiteral("140"));
    EXPECT_EQ(q->windowTitle(), QString::fromUtf8("快捷发送"));
    EXPECT_FALSE(q->isModal());
    // Right of the main window's frame, or left of it where the screen has
    // no room on the right; level with its top.
    const QRect main = dlg->frameGeometry();
    const QRect beside = q->frameGeometry();
    EXPECT_TRUE(beside.left() == main.right() + 1 || beside.right() == main.left() - 1)
        << beside.left() << " " << beside.right() << " main " << main.left() << " " << main.right();
    EXPECT_EQ(beside.top(), main.top());
    // Twenty rows: name, content, hex tick, send button.
    for (int row = 0; row < 20; ++row) {
        EXPECT_NE(qobject_cast<QLineEdit*>(q->GetDlgItem(1101 + row)), nullptr) << row;
        EXPECT_NE(qobject_cast<QLineEdit*>(q->GetDlgItem(1121 + row)), nullptr) << row;
        EXPECT_NE(qobject_cast<QCheckBox*>(q->GetDlgItem(1141 + row)), nullptr) << row;
        auto* send = qobject_cast<QPushButton*>(q->GetDlgItem(1161 + row));
        ASSERT_NE(send, nullptr) << row;
        EXPECT_EQ(send->text(), QString::fromUtf8("发送"));
        EXPECT_FALSE(send->autoDefault()) << "Enter sends the row it is typed in";
    }
    QTest::keyClick(q, Qt::Key_Escape);
    EXPECT_FALSE(q->isVisible());
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::keyClick(item(1014), Qt::Key_F9);
    EXPECT_TRUE(q->isVisible());
    EXPECT_EQ(quick(), q) << "the same window, rows and all";
}

TEST_F(QuickSendTest, ARowSendsExactlyItsBytesWithAddressAppendedChecksumAndLeavesTheAreaAlone) {
    dlg->m_editSend->setPlainText(QStringLiteral("AREA"));
    check(1049)->setChecked(true);  // clear after sending: the area's own sends only
    chooseChecksum(kChecksumCrc16Modbus);
    // Multi-machine mode, address 7.
    combo(1036)->setCurrentIndex(1);
    emit combo(1036)->activated(1);
    edit(1040)->setText(QStringLiteral("7"));
    ASSERT_EQ(dlg->m_byAddress, 7);

    openByLink();
    setRow(0, QStringLiteral("read"), QStringLiteral("01 03 00 00 00 01"), true);
    setRow(1, QStringLiteral("text"), QString::fromUtf8("中AT"), false);
    sendRow(0);
    EXPECT_EQ(got(9), std::string("\x07\x01\x03\x00\x00\x00\x01\x84\x0A", 9));
    sendRow(1);
    const std::string text = "\xD6\xD0" "AT";
    EXPECT_EQ(got(7), "\x07" + text + checksumBytes(kChecksumCrc16Modbus, text));
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QStringLiteral("AREA"));
    ASSERT_TRUE(waitFor([&] { return sendCount() == QString::fromUtf8("发送：16"); })) << sendCount().toStdString();
    // Enter in a row's content sends that row.
    setRow(5, {}, QStringLiteral("41"), true);
    QTest::keyClick(field(1126), Qt::Key_Return);
    EXPECT_EQ(got(4), std::string("\x07" "A") + checksumBytes(kChecksumCrc16Modbus, "A"));
    // Rows are not the send command's: the history has none of them.
    EXPECT_TRUE(config.items("history").isEmpty());

    // The send button still sends the area, which is then cleared.
    QTest::mouseClick(button(1018), Qt::LeftButton);
    EXPECT_EQ(got(7), "\x07" "AREA" + checksumBytes(kChecksumCrc16Modbus, "AREA"));
    EXPECT_TRUE(waitFor([&] { return dlg->m_editSend->toPlainText().isEmpty(); }));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(QuickSendTest, ARowThatDoesNotReadAsBytesSendsNothing) {
    openByLink();
    setRow(2, {}, QStringLiteral("01 0G"), true);
    setRow(3, {}, QStringLiteral("01 03 0"), true);
    setRow(4, {}, QString(), false);
    setRow(6, {}, QStringLiteral("6F 6B"), true);
    sendRow(2);
    sendRow(3);
    sendRow(4);
    ASSERT_EQ(prompter.messages.size(), 3u);
    EXPECT_EQ(prompter.messages[0].text, QString::fromUtf8("第3行的16进制数据中包含非16进制字符或不成对的数字，数据未发送"));
    EXPECT_EQ(prompter.messages[0].title, QString::fromUtf8("错误"));
    EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
    EXPECT_EQ(prompter.messages[1].text, QString::fromUtf8("第4行的16进制数据中包含非16进制字符或不成对的数字，数据未发送"));
    EXPECT_EQ(prompter.messages[2].text, QString::fromUtf8("请输入数据再发送"));
    // The next good row is the first thing the device gets.
    sendRow(6);
    EXPECT_EQ(got(2), "ok");
    EXPECT_EQ(received, "ok");
    EXPECT_FALSE(dlg->m_bPayloadQueued.load());
}

TEST_F(QuickSendTest, ARowWhileThePortIsClosedIsSaidAndNotKeptForTheNextOpen) {
    openByLink();
    setRow(0, {}, QStringLiteral("late"), false);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_FALSE(dlg->m_bPortOpen);
    sendRow(0);
    EXPECT_EQ(edit(1067)->text(), QString::fromUtf8("串口未打开，快捷发送的数据未发送"));
    EXPECT_FALSE(dlg->m_bPayloadQueued.load());
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    setRow(1, {}, QStringLiteral("now"), false);
    sendRow(1);
    EXPECT_EQ(got(3), "now");
    EXPECT_EQ(received, "now");
}

TEST_F(QuickSendTest, TheRowsAreKeptAcrossAStart) {
    CQuickSendDlg* q = openByLink();
    // The window itself, not only its owner (whose activation it shares).
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == q; }));
    // Typed in place in the fourth row (ids 1104, 1124, 1144); leaving a
    // field keeps it.
    field(1104)->setFocus();
    // Chinese comes from an input method, committed as one insertion
    // (QTest types ASCII keys only).
    field(1104)->insert(QString::fromUtf8("复位"));
    QTest::keyClick(field(1104), Qt::Key_Tab);
    QTest::keyClicks(field(1124), QStringLiteral("AT+RST"));
    QTest::keyClick(field(1124), Qt::Key_Tab);
    ASSERT_TRUE(qobject_cast<QCheckBox*>(q->GetDlgItem(1144))->hasFocus())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    ASSERT_EQ(config.items("quick-send").size(), 20);
    EXPECT_EQ(config.items("quick-send")[3].toObject().value("name").toString(), QString::fromUtf8("复位"));
    EXPECT_EQ(config.items("quick-send")[3].toObject().value("text").toString(), QStringLiteral("AT+RST"));
    QTest::mouseClick(qobject_cast<QCheckBox*>(q->GetDlgItem(1145)), Qt::LeftButton);
    EXPECT_TRUE(config.items("quick-send")[4].toObject().value("hex").toBool());
    // A field in the middle of an edit when the window closes is kept too.
    field(1125)->setFocus();
    QTest::keyClicks(field(1125), QStringLiteral("0D 0A"));
    field(1126)->setFocus();
    field(1126)->insert(QString::fromUtf8("中文"));
    closeWindow();

    openWindow();
    q = openByLink();
    EXPECT_EQ(field(1104)->text(), QString::fromUtf8("复位"));
    EXPECT_EQ(field(1124)->text(), QStringLiteral("AT+RST"));
    EXPECT_TRUE(qobject_cast<QCheckBox*>(q->GetDlgItem(1145))->isChecked());
    EXPECT_EQ(field(1125)->text(), QStringLiteral("0D 0A"));
    EXPECT_EQ(field(1126)->text(), QString::fromUtf8("中文"));
    EXPECT_EQ(config.items("quick-send")[5].toObject().value("text").toString(), QString::fromUtf8("中文"))
        << "the text itself, not its bytes in one encoding";
    sendRow(4);
    EXPECT_EQ(got(2), "\r\n");
}

// Code page 936 cannot carry the emoji or the Hangul syllable; UTF-8 can.
TEST_F(QuickSendTest, ARowRefusesWhatTheEncodingCannotCarryAndKeepsWhatItCanExactlyAcrossAStart) {
    const QString beyond936 = QString::fromUtf16(u"A\U0001F600\u00E9\uD55C");
    const std::string asUtf8 = "A\xF0\x9F\x98\x80\xC3\xA9\xED\x95\x9C";
    openByLink();
    QLineEdit* content = field(1121);
    content->setFocus();
    // Typed as one key, composed by an input method, pasted: each refused
    // whole and said, as in the send area.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf16(u"\U0001F600"));
    QCoreApplication::sendEvent(content, &key);
    EXPECT_EQ(content->text(), QString());
    EXPECT_EQ(edit(1067)->text(), str("GBK 编码无法表示“😀”，未输入"));
    content->insert(QStringLiteral("AT"));
    content->insert(beyond936);
    EXPECT_EQ(content->text(), QStringLiteral("AT"));
    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"x\uD55C"));
    content->paste();
    EXPECT_EQ(content->text(), QStringLiteral("AT"));
    EXPECT_EQ(edit(1067)->text(), str("GBK 编码无法表示“한”，未输入"));
    // What code page 936 has is let in; a hex row's text is never encoded.
    content->insert(QString::fromUtf8("é中"));
    EXPECT_EQ(content->text(), QString::fromUtf8("ATé中"));
    setRow(1, {}, QString(), true);
    field(1122)->insert(QString::fromUtf16(u"\U0001F600"));
    EXPECT_EQ(field(1122)->text(), QString::fromUtf16(u"\U0001F600"));

    // Under UTF-8 the row takes it, and sends exactly its UTF-8.
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingUtf8);
    content->clear();
    content->insert(beyond936);
    EXPECT_EQ(content->text(), beyond936);
    sendRow(0);
    EXPECT_EQ(got(asUtf8.size()), asUtf8);
    closeWindow();

    // The next start begins in GBK: the row is kept as it was, and shown,
    // but not sent with "?" in place of what GBK has no form for.
    openWindow();
    openByLink();
    EXPECT_EQ(field(1121)->text(), beyond936);
    sendRow(0);
    EXPECT_EQ(edit(1067)->text(), str("GBK 编码无法表示第1行的“😀”，数据未发送"));
    EXPECT_TRUE(prompter.messages.empty());
    // Edited around it, it is still kept; nothing new of the kind comes in.
    field(1121)->end(false);
    field(1121)->insert(QStringLiteral("!"));
    EXPECT_EQ(field(1121)->text(), beyond936 + QStringLiteral("!"));
    field(1121)->insert(QString::fromUtf16(u"\U0001F600"));
    EXPECT_EQ(field(1121)->text(), beyond936 + QStringLiteral("!"));
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingUtf8);
    sendRow(0);
    EXPECT_EQ(got(asUtf8.size() + 1), asUtf8 + "!");
    EXPECT_EQ(received, asUtf8 + asUtf8 + "!");
}

}  // namespace
}  // namespace quillon::test
