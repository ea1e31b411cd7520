// The send history in the main window: every message of the send command
// kept as the device got it, recalled with Ctrl+Up and Ctrl+Down and from the
// send area's context menu, and kept across starts in the configuration
// folder, with what goes wrong there said on the status line.
#include "OpenPortFixture.h"
#include "ScratchConfig.h"

#include "AreaText.h"

#include <QFileInfo>
#include <QMenu>

#include <memory>

namespace quillon::test {
namespace {

class SendHistoryWindowTest : public OpenPortTest {
protected:
    // The windows go before the folder they write into.
    void TearDown() override { closeWindow(); }

    void setHexInput(bool on) {
        if (check(1029)->isChecked() != on) QTest::mouseClick(check(1029), Qt::LeftButton);
        ASSERT_EQ(dlg->m_bHexSend.load(), on);
    }
    // Sends the send area with Ctrl+Enter (or the send button) and returns
    // the `count` bytes the device got for it.
    std::string send(std::size_t count, bool byButton = false) {
        const std::size_t before = received.size();
        // Counted from the window's start (openWindow() starts it afresh).
        const int done = sendButtonReturns;
        if (byButton) QTest::mouseClick(button(1018), Qt::LeftButton);
        else ctrlEnter(dlg->m_editSend);
        EXPECT_TRUE(deviceReceives(before + count));
        EXPECT_TRUE(sendDone(done + 1));
        return received.substr(before);
    }
    void ctrlKey(Qt::Key key) { QTest::keyClick(dlg->m_editSend, key, Qt::ControlModifier); }
    QString area() const { return dlg->m_editSend->toPlainText(); }

    // The send area's context menu and its submenu "历史记录".
    std::unique_ptr<QMenu> contextMenu() const { return std::unique_ptr<QMenu>(dlg->m_editSend->createContextMenu()); }
    static QMenu* historyMenu(const QMenu& menu) {
        for (QAction* a : menu.actions())
            if (a->menu() && a->text() == QString::fromUtf8("历史记录")) return a->menu();
        return nullptr;
    }
    // The texts of the submenu's items ("-" a separator).
    QStringList historyItems() const {
        const std::unique_ptr<QMenu> menu = contextMenu();
        QStringList texts;
        if (QMenu* h = historyMenu(*menu))
            for (QAction* a : h->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    void chooseFromHistory(int index) {
        const std::unique_ptr<QMenu> menu = contextMenu();
        QMenu* h = historyMenu(*menu);
        ASSERT_NE(h, nullptr);
        ASSERT_LT(index, h->actions().size()) << "the menu has no such item";
        h->actions().at(index)->trigger();
    }

    ScratchConfig config{tree.roots().configFolder};
};

TEST_F(SendHistoryWindowTest, ThreeMessagesComeBackAsTheDeviceGotThem) {
    // Text; hex input with bytes that are no text; text with a line break,
    // a double-byte character and raw bytes.
    dlg->m_editSend->setPlainText(QStringLiteral("AT+GMR"));
    const std::string first = send(6);
    EXPECT_EQ(first, "AT+GMR");
    setHexInput(true);
    dlg->m_editSend->setPlainText(QStringLiteral("00 FF 0D 0A 80 "));
    const std::string second = send(5);
    EXPECT_EQ(second, std::string("\x00\xFF\r\n\x80", 5));
    setHexInput(false);
    const std::string thirdBytes = "OK\r\n\xD6\xD0\xFF\x01";
    dlg->m_editSend->setPlainText(cp936ToAreaText(thirdBytes));
    const std::string third = send(thirdBytes.size());
    EXPECT_EQ(third, thirdBytes);
    dlg->m_editSend->setPlainText(QString());

    // Ctrl+Up walks back, setting hex input to each message's mode.
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), cp936ToAreaText(thirdBytes));
    EXPECT_FALSE(check(1029)->isChecked());
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("00 FF 0D 0A 80 "));
    EXPECT_TRUE(check(1029)->isChecked());
    EXPECT_TRUE(dlg->m_bHexSend.load());
    EXPECT_TRUE(dlg->m_editSend->m_bHexMode);
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("AT+GMR"));
    EXPECT_FALSE(dlg->m_bHexSend.load());
    EXPECT_FALSE(dlg->m_editSend->m_bHexMode);
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("AT+GMR")) << "nothing older: it stays";
    // Ctrl+Down walks forward again; the keys typed nothing into the area.
    ctrlKey(Qt::Key_Down);
    EXPECT_EQ(area(), QStringLiteral("00 FF 0D 0A 80 "));
    EXPECT_EQ(send(5), second);

    // The repeat went to the top; the menu shows them newest first.
    EXPECT_EQ(historyItems(), (QStringList{QStringLiteral("HEX 00 FF 0D 0A 80 "),
                                           QString::fromUtf8("OK↵中[FF][01]"), QStringLiteral("AT+GMR"),
                                           QStringLiteral("-"), QString::fromUtf8("清除历史记录")}));
    chooseFromHistory(1);
    EXPECT_EQ(area(), cp936ToAreaText(thirdBytes));
    EXPECT_FALSE(dlg->m_bHexSend.load());
    EXPECT_EQ(send(thirdBytes.size()), third);
    chooseFromHistory(2);
    EXPECT_EQ(area(), QStringLiteral("AT+GMR"));
    // A recall is one edit of the area: undo takes it back.
    dlg->m_editSend->undo();
    EXPECT_EQ(area(), cp936ToAreaText(thirdBytes));
    dlg->m_editSend->redo();
    EXPECT_EQ(send(6), first);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(SendHistoryWindowTest, AutomaticResendIsKeptOnceAndItsRepeatsAreNot) {
    dlg->m_editSend->setPlainText(QStringLiteral("PING"));
    check(1032)->setChecked(true);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(deviceReceives(3 * 4)) << "three ticks";
    QTest::mouseClick(button(1018), Qt::LeftButton);  // stop
    EXPECT_EQ(historyItems().size(), 3) << "one message, separator, clear";
    EXPECT_EQ(config.items("history").size(), 1);
}

TEST_F(SendHistoryWindowTest, TheHistoryIsKeptAcrossAStartAndCanBeCleared) {
    dlg->m_editSend->setPlainText(QStringLiteral("first"));
    send(5);
    setHexInput(true);
    dlg->m_editSend->setPlainText(QStringLiteral("01 02 "));
    send(2);
    closeWindow();
    openWindow();
    EXPECT_TRUE(statusAtStart.isEmpty()) << statusAtStart.toStdString();
    EXPECT_EQ(historyItems().mid(0, 2), (QStringList{QStringLiteral("HEX 01 02 "), QStringLiteral("first")}));
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("01 02 "));
    EXPECT_TRUE(dlg->m_bHexSend.load());
    EXPECT_EQ(send(2), "\x01\x02");

    chooseFromHistory(3);  // after the two and the separator
    {
        const std::unique_ptr<QMenu> menu = contextMenu();
        ASSERT_NE(historyMenu(*menu), nullptr);
        EXPECT_FALSE(historyMenu(*menu)->isEnabled());
    }
    EXPECT_TRUE(config.items("history").isEmpty());
    ASSERT_TRUE(QFileInfo::exists(config.file("history")));
    closeWindow();
    openWindow();
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QString());
}

TEST_F(SendHistoryWindowTest, TheMenuOffersTheNewestTwentyByTheirFirstFortyCharacters) {
    closeWindow();
    // 22 messages from the last run, the newest with an ampersand and more
    // than forty characters.
    QByteArray items;
    const QByteArray newest = QByteArray("R&D ") + QByteArray(50, 'x');
    items += R"({"bytes":")" + QByteArray(newest.toHex(' ')).toUpper() + R"(","hex":false})";
    for (int i = 1; i < 22; ++i)
        items += R"(,{"bytes":")" + QByteArray::number(i).toHex(' ').toUpper() + R"(","hex":false})";
    ASSERT_TRUE(config.writeRaw("history", R"({"list":"history","version":1,"items":[)" + items + "]}"));
    openWindow();
    const QStringList texts = historyItems();
    ASSERT_EQ(texts.size(), 22) << "twenty, separator, clear";
    // The ampersand is shown, not taken for a mnemonic.
    EXPECT_EQ(texts[0], QStringLiteral("R&&D ") + QString(36, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(texts[1], QStringLiteral("1"));
    EXPECT_EQ(texts[19], QStringLiteral("19"));
    // Ctrl+Up reaches further than the menu.
    for (int i = 0; i < 22; ++i) ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("21"));
}

TEST_F(SendHistoryWindowTest, ADamagedFileIsSetAsideAndSaidAndTheHistoryStartsEmpty) {
    closeWindow();
    ASSERT_TRUE(config.writeRaw("history", "{\"list\":\"history\",\"vers"));
    openWindow();
    const QString said = statusAtStart;
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("历史记录文件无法识别，已另存为 ") + config.file("history")))
        << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(config.file("history")));
    {
        const std::unique_ptr<QMenu> menu = contextMenu();
        EXPECT_FALSE(historyMenu(*menu)->isEnabled());
    }
    dlg->m_editSend->setPlainText(QStringLiteral("new"));
    send(3);
    EXPECT_EQ(config.items("history").size(), 1);
    const QStringList aside = QDir(config.folder()).entryList({QStringLiteral("history.json.unreadable-*")});
    ASSERT_EQ(aside.size(), 1);
    QFile kept(config.folder() + QLatin1Char('/') + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"list\":\"history\",\"vers"));
}

TEST_F(SendHistoryWindowTest, AFolderThatCannotBeWrittenIsSaidAndSendingGoesOn) {
    closeWindow();
    // A file where the folder should be: refused for root as well, as a
    // read-only folder refuses a plain user.
    QFile blocker(config.folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    openWindow();
    EXPECT_TRUE(statusAtStart.isEmpty()) << statusAtStart.toStdString();
    dlg->m_editSend->setPlainText(QStringLiteral("one"));
    EXPECT_EQ(send(3), "one");
    const QString said = edit(1067)->text();
    EXPECT_TRUE(said.startsWith(QString::fromUtf8("历史记录无法保存到 ") + config.folder())) << said.toStdString();
    EXPECT_TRUE(said.endsWith(QString::fromUtf8("只保留到程序关闭"))) << said.toStdString();
    // Said once; the history lives on for the session.
    dlg->ShowStatus(QStringLiteral("-"));
    dlg->m_editSend->setPlainText(QStringLiteral("two"));
    EXPECT_EQ(send(3), "two");
    EXPECT_EQ(edit(1067)->text(), QStringLiteral("-"));
    ctrlKey(Qt::Key_Up);
    ctrlKey(Qt::Key_Up);
    EXPECT_EQ(area(), QStringLiteral("one"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(SendHistoryWindowTest, TwoWindowsWriteTheFileWholeAndTheLastWriterWins) {
    tree.addPty("ttyV1");
    dlg->m_editSend->setPlainText(QStringLiteral("A1"));
    send(2);

    // A second window, started now, on the other port.
    auto other = std::make_unique<ObservedDlg>(tree.roots());
    other->Create();
    other->show();
    auto* ports = qobject_cast<TemplateComboBox*>(other->GetDlgItem(1003));
    const int ttyV1 = ports->findText(QStringLiteral("ttyV1"));
    ASSERT_GE(ttyV1, 0);
    ports->setCurrentIndex(ttyV1);
    emit ports->activated(ttyV1);
    QTest::mouseClick(qobject_cast<QPushButton*>(other->GetDlgItem(1000)), Qt::LeftButton);
    ASSERT_TRUE(other->m_bPortOpen);
    other->m_editSend->setPlainText(QStringLiteral("B1"));
    QTest::mouseClick(qobject_cast<QPushButton*>(other->GetDlgItem(1018)), Qt::LeftButton);
    std::string otherGot;
    ASSERT_TRUE(waitFor([&] {
        otherGot += tree.readFromPeer("ttyV1");
        return otherGot.size() >= 2;
    }));
    EXPECT_EQ(otherGot, "B1");
    auto bytesOf = [&](int i) { return config.items("history")[i].toObject().value("bytes").toString(); };
    ASSERT_EQ(config.items("history").size(), 2);
    EXPECT_EQ(bytesOf(0), QStringLiteral("42 31"));  // B1, over A1 read at its start
    EXPECT_EQ(bytesOf(1), QStringLiteral("41 31"));

    // The first window writes its own list, whole, over the other's. (By
    // the button: the other window may be the active one now.)
    dlg->m_editSend->setPlainText(QStringLiteral("A2"));
    EXPECT_EQ(send(2, true), "A2");
    ASSERT_EQ(config.items("history").size(), 2);
    EXPECT_EQ(bytesOf(0), QStringLiteral("41 32"));
    EXPECT_EQ(bytesOf(1), QStringLiteral("41 31"));
    other.reset();
    closeWindow();
    openWindow();
    EXPECT_EQ(historyItems().mid(0, 2), (QStringList{QStringLiteral("A2"), QStringLiteral("A1")}));
}

}  // namespace
}  // namespace quillon::test
