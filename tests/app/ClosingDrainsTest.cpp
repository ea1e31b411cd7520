// Closing the port, or the window, lets what was already written go out:
// a message counted as sent reaches the device even when the device had
// not yet read it when the user closed.
#include "OpenPortFixture.h"

#include <QCoreApplication>

namespace quillon::test {
namespace {

enum class CloseBy { Button, Window };

class ClosingDrains : public OpenPortTest, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(ClosingDrains, WhatWasCountedAsSentReachesTheDevice) {
    // The device reads nothing meanwhile: what it has not taken waits in the
    // pseudo-terminal's buffers, past the 4095 bytes its own side holds,
    // where a flush at the close would throw it away.
    const std::string message(4000, 'm');
    dlg->m_editSend->setPlainText(QString::fromStdString(message));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(sendDone(1));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(sendDone(2));
    ASSERT_EQ(dlg->m_nSendCount.load(), 8000);

    if (GetParam() == CloseBy::Button) {
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_FALSE(dlg->m_bPortOpen);
    } else {
        dlg->close();
        dlg.reset();
    }
    EXPECT_TRUE(waitFor([&] {
        received += tree.readFromPeer("ttyV0");
        return received.size() >= 8000;
    })) << "the device got " << received.size() << " of the 8000 bytes counted as sent";
    EXPECT_EQ(received, message + message);
}

INSTANTIATE_TEST_SUITE_P(Ways, ClosingDrains, ::testing::Values(CloseBy::Button, CloseBy::Window),
                         [](const auto& row) { return row.param == CloseBy::Button ? "Button" : "Window"; });

}  // namespace
}  // namespace quillon::test
