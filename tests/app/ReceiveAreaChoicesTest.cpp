// The receive area's own menu items through the real window, the device a
// pseudo-terminal: their texts and order, time stamps in the area and the
// receive file, a pause that loses nothing, find from Ctrl+F, and UTF-8 beside
// GBK in both areas.
#include "OpenPortFixture.h"
#include "RecvFindBar.h"
#include "RecvViewMenu.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QRegularExpression>

#include <fstream>
#include <iterator>
#include <memory>

namespace quillon::test {
namespace {

using ReceiveAreaChoicesTest = OpenPortTest;

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Types `text` into `widget` as a keyboard with an input method would, one
// key event a character (QTest::keyClicks takes only Latin-1).
void typeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

const QString kStamp = QStringLiteral("\\[\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\\] ");

TEST_F(ReceiveAreaChoicesTest, TheMenuHasTheAreasOwnItems) {
    const std::unique_ptr<QMenu> menu(dlg->m_editRecv->createContextMenu());
    const QList<QAction*> actions = menu->actions();
    // The conversation's five follow them (ConversationWindowTest.cpp), then
    // the plot's item (PlotWindowTest.cpp).
    ASSERT_GE(actions.size(), 11);
    const auto own = actions.mid(actions.size() - 11, 5);
    EXPECT_TRUE(own[0]->isSeparator());
    EXPECT_EQ(own[1]->text(), str("显示时间戳"));
    EXPECT_TRUE(own[1]->isCheckable() && !own[1]->isChecked());
    EXPECT_EQ(own[2]->text(), str("暂停显示"));
    EXPECT_TRUE(own[2]->isCheckable() && !own[2]->isChecked());
    EXPECT_EQ(own[3]->text(), str("查找(&F)...\tCtrl+F"));
    ASSERT_NE(own[4]->menu(), nullptr);
    EXPECT_EQ(own[4]->text(), str("编码"));
    const QList<QAction*> encodings = own[4]->menu()->actions();
    ASSERT_EQ(encodings.size(), 2);
    EXPECT_EQ(encodings[0]->text(), str("GBK"));
    EXPECT_TRUE(encodings[0]->isChecked());
    EXPECT_EQ(encodings[1]->text(), str("UTF-8"));
    EXPECT_FALSE(encodings[1]->isChecked());
    // The plot window's item comes after them.
    EXPECT_EQ(actions.back()->text(), str("绘图...\tF10"));
    EXPECT_EQ(actions.back()->data().toInt(), RecvCommand::Plot);

    // Chosen, the items show ticked.
    dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingUtf8);
    const std::unique_ptr<QMenu> after(dlg->m_editRecv->createContextMenu());
    const QList<QAction*> ticked = after->actions();
    EXPECT_TRUE(ticked[ticked.size() - 10]->isChecked());
    EXPECT_TRUE(ticked[ticked.size() - 7]->menu()->actions()[1]->isChecked());
    EXPECT_FALSE(ticked[ticked.size() - 7]->menu()->actions()[0]->isChecked());
}

TEST_F(ReceiveAreaChoicesTest, StampedLinesReachTheAreaAndTheFileAlike) {
    const std::string path = tree.devicePath("recv.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    deviceSends("A\r\nB");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(u'B'); })) << recvArea().toStdString();
    deviceSends("C\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("C\r\n")); })) << recvArea().toStdString();
    // BC is one line with one stamp; the counter counts received bytes only.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A") + kStamp + QStringLiteral("A\r\n") + kStamp +
                                   QStringLiteral("BC\r\n\\z"))
                    .match(recvArea())
                    .hasMatch())
        << recvArea().toStdString();
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：7"); }));

    // Unticked: no new stamps, what is shown stays.
    dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    deviceSends("D\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("BC\r\nD\r\n")); }))
        << recvArea().toStdString();
    ASSERT_EQ(dlg->m_fileRecv.close(), 0);
    EXPECT_EQ(QString::fromLatin1(fileText(path)).toStdString(), recvArea().toStdString());
}

TEST_F(ReceiveAreaChoicesTest, HexDisplayStampsTheFirstRead) {
    QTest::mouseClick(check(1023), Qt::LeftButton);
    dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    deviceSends("OK");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("4B ")); })) << recvArea().toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A") + kStamp + QStringLiteral("4F ")).match(recvArea()).hasMatch())
        << recvArea().toStdString();
    // Should the two bytes come in two reads 50 ms apart, the second starts a
    // stamped line of its own; either way, no byte is lost.
    QString bytes = recvArea();
    bytes.remove(QRegularExpression(kStamp)).remove(QStringLiteral("\r\n"));
    EXPECT_EQ(bytes, QStringLiteral("4F 4B "));
}

// Hex display switched off and on while the device talks, stamps on: each
// switch starts the next read on a stamped line of its own, in the area and
// the receive file alike.
TEST_F(ReceiveAreaChoicesTest, ASwitchOfDisplayStartsAStampedLine) {
    const std::string path = tree.devicePath("recv.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    dlg->m_editRecv->OnCommand(RecvCommand::Stamps);
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends("AB");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("42 ")); })) << recvArea().toStdString();
    // Off at once, and the next line follows as soon as it can.
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends("hello\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("hello\r\n")); })) << recvArea().toStdString();
    // Within a line of text, on again: the hex row does not run on after it.
    deviceSends("ok");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("ok")); })) << recvArea().toStdString();
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends("C");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("43 ")); })) << recvArea().toStdString();

    // The hex bytes may come in one read or two: a row each.
    const QString hexRows = QStringLiteral("(?:") + kStamp + QStringLiteral("(?:4[12] )+\r\n)+");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\A") + hexRows + kStamp + QStringLiteral("hello\r\n") + kStamp +
                                   QStringLiteral("ok\r\n") + kStamp + QStringLiteral("43 \\z"))
                    .match(recvArea())
                    .hasMatch())
        << recvArea().toStdString();
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：12"); }));
    ASSERT_EQ(dlg->m_fileRecv.close(), 0);
    EXPECT_EQ(QString::fromLatin1(fileText(path)).toStdString(), recvArea().toStdString());
}

// A numbered stream while paused: the view stands still, the counter and the
// file go on; unpaused, every line is there once, in order.
TEST_F(ReceiveAreaChoicesTest, APauseHoldsTheViewAndLosesNothing) {
    const std::string path = tree.devicePath("recv.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    deviceSends("before\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("before\r\n"); }));
    dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    ASSERT_TRUE(dlg->m_editRecv->choices().paused);

    std::string all = "before\r\n";
    for (int i = 0; i < 300; ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        all += line;
        deviceSends(line);
    }
    const QString counted = str("接收：") + QString::number(all.size());
    ASSERT_TRUE(waitFor([&] { return recvCount() == counted; })) << recvCount().toStdString();
    ASSERT_TRUE(waitFor([&] { return fileText(path) == all; }));
    EXPECT_EQ(recvArea(), QStringLiteral("before\r\n"));

    // What the window had queued but not yet shown comes with its next show.
    dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == qsizetype(all.size()); })) << recvArea().size();
    EXPECT_EQ(recvArea().toStdString(), all);
    deviceSends("after\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("after\r\n")); }));
    EXPECT_EQ(recvArea().toStdString(), all + "after\r\n");
    ASSERT_EQ(dlg->m_fileRecv.close(), 0);
}

TEST_F(ReceiveAreaChoicesTest, ClearingThePausedAreaDropsWhatWaited) {
    dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    deviceSends("old\r\n");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：5"); }));
    ASSERT_TRUE(waitFor([&] { return dlg->m_editRecv->choices().paused && recvArea().isEmpty(); }));
    // The link 清空接受缓冲.
    QTest::mouseClick(item(1021), Qt::LeftButton, Qt::NoModifier, QPoint(4, item(1021)->height() / 2));
    dlg->m_editRecv->OnCommand(RecvCommand::Pause);
    deviceSends("new\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("new\r\n"); })) << recvArea().toStdString();
}

TEST_F(ReceiveAreaChoicesTest, CtrlFFindsTheTextAndCountsTheMatches) {
    deviceSends("ok 1\r\nerr\r\nOK 2\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("OK 2\r\n")); }));
    dlg->m_editRecv->setFocus();
    QTest::keyClick(dlg->m_editRecv, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(dlg->m_editRecv->findOpen());
    // Tab from the area reaches the bar first.
    QWidget* next = dlg->m_editRecv;
    do next = next->nextInFocusChain();
    while (!(next->focusPolicy() & Qt::TabFocus) || !next->isVisibleTo(dlg.get()));
    EXPECT_EQ(next, dlg->m_editRecv->findBar()->field());
    QTest::keyClicks(dlg->m_editRecv->findBar()->field(), QStringLiteral("ok"));
    ASSERT_TRUE(waitFor([&] { return dlg->m_editRecv->findCounted(); }));
    EXPECT_EQ(dlg->m_editRecv->findCount(), QStringLiteral("1/2"));
    EXPECT_EQ(dlg->m_editRecv->findCurrent(), 0);
    QTest::keyClick(dlg->m_editRecv->findBar()->field(), Qt::Key_Return);
    EXPECT_EQ(dlg->m_editRecv->findCount(), QStringLiteral("2/2"));
    EXPECT_EQ(dlg->m_editRecv->findCurrent(), 11);
    QTest::keyClick(dlg->m_editRecv->findBar()->field(), Qt::Key_Return);   // around to the first
    EXPECT_EQ(dlg->m_editRecv->findCurrent(), 0);
    QTest::keyClick(dlg->m_editRecv->findBar()->field(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(dlg->m_editRecv->findCurrent(), 11);

    // The matches follow new text.
    deviceSends("ok 3\r\n");
    ASSERT_TRUE(waitFor([&] { return dlg->m_editRecv->findCount() == QStringLiteral("2/3"); }))
        << dlg->m_editRecv->findCount().toStdString();

    QTest::keyClick(dlg->m_editRecv->findBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(dlg->m_editRecv->findOpen());
}

TEST_F(ReceiveAreaChoicesTest, Utf8IsDecodedWholeAndAStrayByteShowsAsItself) {
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingUtf8);
    deviceSends("\xE4\xB8");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：2"); }));
    deviceSends("\xAD\xE6\x96\x87\xFF\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("\r\n")); })) << recvArea().toStdString();
    EXPECT_EQ(recvArea(), str("中文") + QChar(0xF7FF) + QStringLiteral("\r\n"));

    // Back to GBK: what is shown stays, what comes is decoded the old way.
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingGbk);
    deviceSends("\xD6\xD0\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(str("中\r\n")); })) << recvArea().toStdString();
    EXPECT_TRUE(recvArea().startsWith(str("中文")));
}

// Typed 中文ABC goes out in the encoding chosen; switching shows the same
// bytes anew and sends them unchanged; an emoji under GBK is refused.
TEST_F(ReceiveAreaChoicesTest, TheSendAreaSendsInTheEncodingChosen) {
    dlg->m_editSend->setFocus();
    typeKeys(dlg->m_editSend, str("中文ABC"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(7));
    EXPECT_EQ(received, "\xD6\xD0\xCE\xC4" "ABC");
    ASSERT_TRUE(sendDone(1));

    // The same bytes, decoded as UTF-8: not characters there, raw bytes.
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingUtf8);
    EXPECT_EQ(dlg->m_editSend->toPlainText(),
              QString(QChar(0xF7D6)) + QChar(0xF7D0) + QChar(0xF7CE) + QChar(0xF7C4) + QStringLiteral("ABC"));
    received.clear();
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(7));
    EXPECT_EQ(received, "\xD6\xD0\xCE\xC4" "ABC");
    ASSERT_TRUE(sendDone(2));

    // 清空发送缓冲.
    QTest::mouseClick(item(1028), Qt::LeftButton, Qt::NoModifier, QPoint(4, item(1028)->height() / 2));
    ASSERT_TRUE(dlg->m_editSend->toPlainText().isEmpty());
    dlg->m_editSend->setFocus();
    typeKeys(dlg->m_editSend, str("中文ABC"));
    received.clear();
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(9));
    EXPECT_EQ(received, "\xE4\xB8\xAD\xE6\x96\x87" "ABC");
    ASSERT_TRUE(sendDone(3));

    // Back to GBK: an emoji is refused, and the status line says so.
    dlg->m_editRecv->OnCommand(RecvCommand::EncodingGbk);
    const QString before = dlg->m_editSend->toPlainText();
    QKeyEvent emoji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, str("\U0001F600"));
    QApplication::sendEvent(dlg->m_editSend, &emoji);
    EXPECT_EQ(dlg->m_editSend->toPlainText(), before);
    EXPECT_TRUE(edit(1067)->text().contains(str("GBK"))) << edit(1067)->text().toStdString();
}

}  // namespace
}  // namespace quillon::test
