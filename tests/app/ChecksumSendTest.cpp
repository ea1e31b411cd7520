// The checksum of kind 4 "CRC校验" on the whole send path, through a
// pseudo-terminal: chosen in the append-bytes dialog, appended to each
// message the send command sends, in text and hex input and with automatic
// resend.
#include "AppendBytesDriver.h"
#include "OpenPortFixture.h"

namespace quillon::test {
namespace {

class ChecksumSendTest : public OpenPortTest {
protected:
    void chooseChecksum(int kind) {
        ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
            chooseAppendKind(d, 4);
            if (kind != d.m_cbChecksum->currentIndex()) {
                d.m_cbChecksum->setCurrentIndex(kind);
                emit d.m_cbChecksum->activated(kind);
            }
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

TEST_F(ChecksumSendTest, Crc16ModbusFollowsTextAndHexInput) {
    chooseChecksum(0);
    dlg->m_editSend->setPlainText(QStringLiteral("123456789"));
    EXPECT_EQ(sendArea(11), "123456789\x37\x4B");
    QTest::mouseClick(check(1029), Qt::LeftButton);
    dlg->m_editSend->setPlainText(QStringLiteral("01 03 00 00 00 01 "));
    EXPECT_EQ(sendArea(8), std::string("\x01\x03\x00\x00\x00\x01\x84\x0A", 8));
    // The counter shows with the window's next show.
    EXPECT_TRUE(waitFor([&] { return sendCount() == QString::fromUtf8("发送：19"); })) << sendCount().toStdString();
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(ChecksumSendTest, TheAlgorithmChosenIsTheOneAppended) {
    chooseChecksum(1);
    dlg->m_editSend->setPlainText(QStringLiteral("123456789"));
    EXPECT_EQ(sendArea(11), "123456789\x29\xB1");
    chooseChecksum(4);
    EXPECT_EQ(sendArea(10), "123456789\x31");
}

TEST_F(ChecksumSendTest, AutomaticResendAppendsItToEveryMessage) {
    chooseChecksum(0);
    QTest::mouseClick(check(1029), Qt::LeftButton);
    dlg->m_editSend->setPlainText(QStringLiteral("01 03 00 00 00 01 "));
    check(1032)->setChecked(true);
    QTest::mouseClick(button(1018), Qt::LeftButton);
    ASSERT_TRUE(deviceReceives(3 * 8));
    QTest::mouseClick(button(1018), Qt::LeftButton);  // stop
    const std::string frame("\x01\x03\x00\x00\x00\x01\x84\x0A", 8);
    EXPECT_EQ(received.substr(0, 24), frame + frame + frame);
}

}  // namespace
}  // namespace quillon::test
