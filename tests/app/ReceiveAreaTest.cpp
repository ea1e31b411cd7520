// What the device sends reaches the receive area and the receive counter
// through the receive worker and the window's requests.
#include "OpenPortFixture.h"
#include "SerialDevice.h"

#include <QLabel>
#include <QStringList>
#include <fstream>
#include <iterator>
#include <thread>

namespace quillon::test {
namespace {

using ReceiveAreaTest = OpenPortTest;

TEST_F(ReceiveAreaTest, TheTypicalExchange) {
    deviceSends("OK\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("OK\r\n"); })) << recvArea().toStdString();
    EXPECT_EQ(recvCount(), str("接收：4"));

    // AT and Ctrl+Enter, with the appended byte CR: the reply will start on a
    // line of its own, and the counter moves once per write.
    QStringList sendCounts;
    QObject::connect(edit(1050), &QLineEdit::textChanged, [&](const QString& t) { sendCounts << t; });
    check(1033)->setChecked(true);
    dlg->m_dlgAddBytes.m_nAppendType = 0;
    dlg->m_editSend->setFocus();
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("AT"));
    ctrlEnter(dlg->m_editSend);

    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, "AT\r");
    ASSERT_TRUE(waitFor([&] { return sendCount() == str("发送：3"); }));
    // Each write's count is shown, or one shown later that includes it.
    ASSERT_FALSE(sendCounts.isEmpty());
    EXPECT_EQ(sendCounts.back(), str("发送：3"));
    for (const QString& t : sendCounts) EXPECT_TRUE(t == str("发送：2") || t == str("发送：3")) << t.toStdString();
    EXPECT_EQ(recvArea(), QStringLiteral("OK\r\n\r\n"));
    EXPECT_EQ(dlg->m_editSend->toPlainText(), QStringLiteral("AT"));
    EXPECT_EQ(recvCount(), str("接收：4"));
}

TEST_F(ReceiveAreaTest, ADoubleByteCharacterSplitAcrossReadsArrivesWhole) {
    deviceSends("\xD6");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：1"); }));
    EXPECT_TRUE(recvArea().isEmpty());
    EXPECT_TRUE(dlg->m_bDbcsPending);

    deviceSends("\xD0");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：2"); }));
    ASSERT_TRUE(waitFor([&] { return !recvArea().isEmpty(); }));
    EXPECT_EQ(recvArea(), str("中"));
    EXPECT_FALSE(dlg->m_bDbcsPending);
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(ReceiveAreaTest, ControlBytesAndAZeroTrailByteAreShownAsRendered) {
    const std::string path = tree.devicePath("recv.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    deviceSends(std::string("A\x09\x00\x7F" "B", 5));
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == 5; }));
    EXPECT_EQ(recvArea(), QStringLiteral("A\b\b\bB"));

    // 0x81 0x00: the zero in the trail position is shown as a control byte
    // and what follows it is not lost; the lead byte with that trail is no
    // character and shows as a replacement character.
    dlg->m_editRecv->clearText();
    deviceSends(std::string("\x81\x00\x41", 3));
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：8"); }));
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == 3; }));
    EXPECT_EQ(recvArea(), QString(QChar(0xFFFD)) + QStringLiteral("\bA"));
    ASSERT_EQ(dlg->m_fileRecv.close(), 0);
    EXPECT_EQ(fileText(path), "A\b\b\bB\x81\b" "A");
}

TEST_F(ReceiveAreaTest, MoreThanOneReadOfDataIsAllShownAndCounted) {
    // A pseudo-terminal hands over at most 4095 bytes a read, so 4100 bytes
    // arrive in two passes or more.
    std::string sent;
    for (int i = 0; i < 4100; ++i) sent += static_cast<char>('!' + i % 94);
    deviceSends(sent);
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：4100"); })) << recvCount().toStdString();
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == 4100; }));
    EXPECT_EQ(recvArea(), QString::fromLatin1(sent));
}

TEST_F(ReceiveAreaTest, TextDisplayEmptiesTheAreaPast20000Characters) {
    std::string block;
    for (int i = 0; i < 10; ++i) block += std::string(98, static_cast<char>('a' + i)) + "\r\n";  // 1000 bytes
    std::string sent;
    for (int i = 0; i < 25; ++i) {
        deviceSends(block);
        sent += block;
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount == (i + 1) * 1000; }));
    }
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：25000"); }));
    ASSERT_TRUE(waitFor([&] { return QString::fromLatin1(sent).endsWith(recvArea()); }));
    // However the reads fell, the area was emptied once it held more than
    // 20000 characters, so it holds at most that plus one read.
    EXPECT_FALSE(recvArea().isEmpty());
    EXPECT_LE(dlg->m_editRecv->textLength(), 20000 + 4095);
}

TEST_F(ReceiveAreaTest, HexDisplayShowsHexByteTextAndIsNeverEmptied) {
    QTest::mouseClick(check(1023), Qt::LeftButton);
    EXPECT_TRUE(dlg->m_bHexDisplay);
    deviceSends("OK\r\n");
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == 12; })) << recvArea().toStdString();
    EXPECT_EQ(recvArea(), QStringLiteral("4F 4B 0D 0A "));
    EXPECT_EQ(recvCount(), str("接收：4"));

    // Back to text: what is shown stays, what comes later is text.
    QTest::mouseClick(check(1023), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_bHexDisplay);
    deviceSends("ok");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("4F 4B 0D 0A ok"); })) << recvArea().toStdString();

    // 7000 bytes are 21000 characters of hex byte text: nothing is emptied.
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends(std::string(7000, 'A'));
    ASSERT_TRUE(waitFor([&] { return recvArea().size() == 14 + 21000; })) << recvArea().size();
    EXPECT_TRUE(recvArea().startsWith(QStringLiteral("4F 4B 0D 0A ok41 41 ")));

    // Text display empties the area it finds holding more than 20000.
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends("ok");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("ok"); })) << recvArea().size();
    EXPECT_EQ(recvCount(), str("接收：7008"));
}

TEST_F(ReceiveAreaTest, StoppedReceivingLeavesTheDataQueuedAndTheCounterStill) {
    QTest::mouseClick(check(1022), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_bRecvEnable);
    deviceSends("abc");
    const auto device = dlg->m_hComm.load();
    ASSERT_NE(device, nullptr);
    // The bytes reach the port's queue and stay there.
    int queued = 0;
    ASSERT_TRUE(waitFor([&] { return device->queued(queued) == 0 && queued == 3; }));
    QTest::qWait(20);
    ASSERT_EQ(device->queued(queued), 0);
    EXPECT_EQ(queued, 3);
    EXPECT_EQ(recvCount(), str("接收：0"));
    EXPECT_EQ(dlg->m_nRecvCount, 0);
    EXPECT_TRUE(recvArea().isEmpty());

    // Resuming discards them; what comes afterwards is shown.
    QTest::mouseClick(check(1022), Qt::LeftButton);
    deviceSends("de");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("de"); }));
    EXPECT_EQ(recvCount(), str("接收：2"));
}

TEST_F(ReceiveAreaTest, TheReceiveFileHoldsWhatIsShownAsItIsShown) {
    const std::string path = tree.devicePath("recv.txt");
    ASSERT_EQ(dlg->m_fileRecv.open(path), 0);
    check(1059)->setChecked(true);
    deviceSends("OK\r\n\xD6\xD0");
    ASSERT_TRUE(waitFor([&] { return recvArea() == str("OK\r\n中"); }));
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(2));
    ASSERT_TRUE(waitFor([&] { return recvArea() == str("OK\r\n中\r\n"); }));
    QTest::mouseClick(check(1023), Qt::LeftButton);
    deviceSends("\x01");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("01 ")); }));

    // Cleared (which closes the file): shown, not written.
    check(1059)->setChecked(false);
    ASSERT_EQ(dlg->m_fileRecv.close(), 0);
    deviceSends("\x02");
    ASSERT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("02 ")); }));
    EXPECT_EQ(fileText(path), "OK\r\n\xD6\xD0\r\n01 ");
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ReceiveAreaTest, AFailingReceiveFileIsReportedOnce) {
    // Every write to /dev/full fails with ENOSPC, as on a full disk.
    prompter.fileAnswers.push_back(QStringLiteral("/dev/full"));
    QTest::mouseClick(check(1059), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_fileRecv.isOpen());
    deviceSends("abc");
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.empty(); }));
    EXPECT_EQ(prompter.messages[0].text, str("接收文件写入错误:28"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
    // Receiving goes on; the file takes nothing more and says so no more.
    deviceSends("def");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("abcdef"); }));
    QTest::qWait(20);
    EXPECT_EQ(prompter.messages.size(), 1u);
    // Nor when the box is cleared.
    QTest::mouseClick(check(1059), Qt::LeftButton);
    EXPECT_FALSE(dlg->m_fileRecv.isOpen());
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(ReceiveAreaTest, ACounterResetIsNeverUndoneByAnEarlierAddition) {
    QStringList shown;
    QObject::connect(edit(1053), &QLineEdit::textChanged, [&](const QString& t) { shown << t; });
    deviceSends("hello");
    // The worker has added its count and asked the window thread to show
    // it, which this thread does not do yet: the reset comes between.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (dlg->m_nRecvCount != 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(dlg->m_nRecvCount, 5);
    emit qobject_cast<QLabel*>(item(1055))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(recvCount(), str("接收：0"));

    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("hello"); }));
    EXPECT_EQ(recvCount(), str("接收：0"));
    for (const QString& t : shown) EXPECT_EQ(t, str("接收：0"));

    deviceSends("xyz");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：3"); }));
}

TEST_F(ReceiveAreaTest, TheResetLinksSetTheCountersToZero) {
    deviceSends("abcd");
    ASSERT_TRUE(waitFor([&] { return recvCount() == str("接收：4"); }));
    dlg->m_editSend->setPlainText(QStringLiteral("xy"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(2));
    ASSERT_TRUE(waitFor([&] { return sendCount() == str("发送：2"); }));

    emit qobject_cast<QLabel*>(item(1052))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(sendCount(), str("发送：0"));
    EXPECT_EQ(recvCount(), str("接收：4"));
    emit qobject_cast<QLabel*>(item(1056))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(sendCount(), str("发送：0"));
    EXPECT_EQ(recvCount(), str("接收：0"));
    EXPECT_EQ(dlg->m_nSendCount, 0);
    EXPECT_EQ(dlg->m_nRecvCount, 0);
}

}  // namespace
}  // namespace quillon::test
