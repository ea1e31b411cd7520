// Closing the main window while the workers are busy: a flood arriving, and
// automatic resend on a line that takes nothing more. The close must end both
// workers without hanging, and release the port.
#include "CHexEdit.h"
#include "CQuillonDlg.h"
#include "FakePortTree.h"
#include "OpenPortFixture.h"
#include "RecordingPrompter.h"
#include "SerialDevice.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace quillon::test {
namespace {

// The device floods the port with printable text until stopped.
class Flood {
public:
    explicit Flood(int fd) : m_fd(fd) {
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        m_thread = std::thread([this] {
            std::string chunk(1024, 'x');
            for (std::size_t i = 0; i < chunk.size(); i += 64) chunk[i] = '\n';
            while (!m_stop) {
                pollfd p{m_fd, POLLOUT, 0};
                if (::poll(&p, 1, 10) > 0) (void)::write(m_fd, chunk.data(), chunk.size());
            }
        });
    }
    ~Flood() {
        m_stop = true;
        m_thread.join();
    }

private:
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

bool portFree(const FakePortTree& tree) {
    int error = 0;
    return openSerialDevice(tree.devicePath("ttyV0"), tree.lockFolder(), error) != nullptr;
}

TEST(CloseUnderLoadTest, ClosingDuringAFloodAndAutomaticResendNeverHangs) {
    RecordingPrompter prompter;
    for (int round = 0; round < 20; ++round) {
        FakePortTree tree;
        tree.addPty("ttyV0");
        auto dlg = std::make_unique<CQuillonDlg>(tree.roots());
        dlg->Create();
        dlg->show();
        QTest::mouseClick(dlg->GetDlgItem(1000), Qt::LeftButton);
        ASSERT_TRUE(dlg->m_bPortOpen) << round;

        // Resend of a full send area to a device that reads nothing: its
        // writes soon wait for room on the line.
        dlg->m_editSend->setPlainText(QString(4096, QLatin1Char('A')));
        qobject_cast<QCheckBox*>(dlg->GetDlgItem(1032))->setChecked(true);
        QTest::mouseClick(dlg->GetDlgItem(1018), Qt::LeftButton);
        ASSERT_TRUE(dlg->m_bLoopSending) << round;

        Flood flood(tree.peerFd("ttyV0"));
        const std::int32_t taken = 4096 * (1 + round % 4);
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount > taken; })) << round;
        if (round % 2 == 1) {
            ASSERT_TRUE(waitFor([&] { return dlg->m_nSendCount >= 4096; })) << round;
        }

        EXPECT_TRUE(dlg->close()) << round;
        EXPECT_FALSE(dlg->isVisible()) << round;
        // Both workers have left their loops: nothing touches the window now.
        const std::int32_t recvAtClose = dlg->m_nRecvCount;
        const std::int32_t sentAtClose = dlg->m_nSendCount;
        QTest::qWait(5);
        EXPECT_EQ(dlg->m_nRecvCount, recvAtClose) << round;
        EXPECT_EQ(dlg->m_nSendCount, sentAtClose) << round;
        dlg.reset();
        EXPECT_TRUE(portFree(tree)) << round;
    }
}

// The capacity of a pseudo-terminal's output towards a device that reads
// nothing.
std::size_t lineCapacity() {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 0;
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t{};
    ::tcgetattr(slave, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave, TCSANOW, &t);
    std::size_t total = 0;
    const std::string chunk(4096, 'A');
    for (;;) {
        const ssize_t r = ::write(slave, chunk.data(), chunk.size());
        if (r <= 0) break;
        total += static_cast<std::size_t>(r);
    }
    ::close(slave);
    ::close(master);
    return total;
}

TEST(CloseUnderLoadTest, ClosingWhileASendWaitsForRoomOnTheLineEndsIt) {
    RecordingPrompter prompter;
    const std::size_t capacity = lineCapacity();
    ASSERT_GT(capacity, 0u);
    FakePortTree tree;
    tree.addPty("ttyV0");
    auto dlg = std::make_unique<CQuillonDlg>(tree.roots());
    dlg->Create();
    dlg->show();
    QTest::mouseClick(dlg->GetDlgItem(1000), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bPortOpen);
    dlg->m_editSend->setPlainText(QString(4096, QLatin1Char('A')));
    qobject_cast<QCheckBox*>(dlg->GetDlgItem(1032))->setChecked(true);
    QTest::mouseClick(dlg->GetDlgItem(1018), Qt::LeftButton);

    // Once the line holds so much that the next message cannot fit, a
    // pending request means a message that is stuck in its write.
    ASSERT_TRUE(waitFor(
        [&] { return static_cast<std::size_t>(dlg->m_nSendCount) + 4096 > capacity && dlg->m_bSendRequest; },
        60000));
    EXPECT_TRUE(dlg->close());
    dlg.reset();
    EXPECT_TRUE(portFree(tree));
}

}  // namespace
}  // namespace quillon::test
