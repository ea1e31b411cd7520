// A network port through the server users run: ser2net on loopback serving
// a pseudo-terminal whose master the test plays as the device. The window
// opens it from the port list as a user does; bytes go both ways, the line
// settings reach the device, and a server stopped and started again is a
// device unplugged and back.
//
// A pseudo-terminal keeps the baud rate the server sets on its slave, and
// tcgetattr() on the master reads it: that is how the device "sees" the
// settings here.
#include "CHexEdit.h"
#include "CRecvView.h"
#include "MainWindowTestSupport.h"
#include "NetworkPortList.h"
#include "PtyPair.h"
#include "Ser2netServer.h"
#include "WaitFor.h"
#include "Watchdog.h"

#include <QTest>

#include <termios.h>

namespace quillon::test {
namespace {

class NetworkSessionTest : public MainWindowTest {
protected:
    void SetUp() override {
        if (Ser2netServer::program().empty()) GTEST_FAIL() << Ser2netServer::missingMessage();
        tree.addPty("ttyV0");
    }
    void TearDown() override {
        Watchdog guard("closing the window");
        dlg.reset();
    }

    // Starts ser2net serving the pseudo-terminal, creates the window with
    // the server's address remembered, and opens it from the list.
    void openServed(bool rfc2217) {
        server = std::make_unique<Ser2netServer>(std::vector<Ser2netConnection>{{rfc2217, pty.slavePath(), {}, 0}});
        std::string why;
        ASSERT_TRUE(server->start(why)) << why;
        address = QStringLiteral("%1://127.0.0.1:%2").arg(rfc2217 ? "rfc2217" : "tcp").arg(server->port());
        {
            const Remembered store(QString::fromStdString(tree.roots().configFolder));
            NetworkPortList kept(store);
            ASSERT_EQ(kept.use(address), QString());
        }
        create();
        dlg->show();
        dlg->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
        ASSERT_EQ(combo(1003)->itemText(1), address);
        combo(1003)->setCurrentIndex(1);
        emit combo(1003)->activated(1);
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return dlg->m_bPortOpen && dlg->m_hComm.valid(); })) << status().toStdString();
        EXPECT_TRUE(prompter.messages.empty());
    }

    QString status() const { return edit(1067)->text(); }
    QString recvArea() const { return dlg->m_editRecv->toPlainText(); }

    // The baud rate the server set on the device, waited for.
    bool deviceRuns(speed_t speed) {
        return waitFor([&] {
            termios t{};
            return ::tcgetattr(pty.master(), &t) == 0 && cfgetospeed(&t) == speed;
        });
    }
    void chooseBaud(const QString& text) {
        const int index = combo(1006)->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo(1006)->setCurrentIndex(index);
        emit combo(1006)->activated(index);
    }
    void send(const QString& text) {
        dlg->m_editSend->setPlainText(text);
        QTest::keyClick(dlg->m_editSend, Qt::Key_Return, Qt::ControlModifier);
    }
    // What the device received, pumping the window meanwhile.
    bool deviceReceives(std::size_t n) {
        return waitFor([&] {
            char buf[256];
            const ssize_t r = ::read(pty.master(), buf, sizeof buf);
            if (r > 0) received.append(buf, static_cast<std::size_t>(r));
            return received.size() >= n;
        });
    }

    PtyPair pty;
    std::unique_ptr<Ser2netServer> server;
    QString address;
    std::string received;
};

TEST_F(NetworkSessionTest, BytesGoBothWaysAndTheLineSettingsReachTheDeviceAtOpenAndWhileOpen) {
    openServed(true);
    ASSERT_TRUE(deviceRuns(B115200)) << "the window's rate, not the server's configured 9600";
    EXPECT_TRUE(waitFor([&] { return status().contains(str("服务器确认 115200 8N1")); })) << status().toStdString();

    pty.send("ab");
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("ab"); })) << recvArea().toStdString();
    EXPECT_TRUE(waitFor([&] { return edit(1053)->text() == str("接收：2"); }));
    send(QStringLiteral("xy"));
    ASSERT_TRUE(deviceReceives(2));
    EXPECT_EQ(received, "xy");
    EXPECT_TRUE(waitFor([&] { return edit(1050)->text() == str("发送：2"); }));

    chooseBaud(QStringLiteral("9600"));
    EXPECT_TRUE(deviceRuns(B9600));
    chooseBaud(QStringLiteral("57600"));
    EXPECT_TRUE(deviceRuns(B57600)) << "a change while open reaches the device";
    EXPECT_TRUE(waitFor([&] { return status().contains(str("服务器确认 57600 8N1")); })) << status().toStdString();
}

TEST_F(NetworkSessionTest, AStoppedServerIsALostConnectionThatComesBackWithTheSettingsInForce) {
    openServed(true);
    chooseBaud(QStringLiteral("57600"));
    ASSERT_TRUE(deviceRuns(B57600));
    pty.send("one|");
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("one|"); }));

    server->stop();
    ASSERT_TRUE(waitFor([&] { return status() == str("%1 连接已断开，正在重新连接…").arg(address); }))
        << status().toStdString();
    EXPECT_TRUE(dlg->m_bPortOpen) << "the window stays open";
    EXPECT_TRUE(prompter.messages.empty()) << "no box: the status line says it";
    // A send while the connection is lost is refused, not kept for later.
    send(QStringLiteral("stale"));
    EXPECT_TRUE(status().contains(str("数据未发送"))) << status().toStdString();

    std::string why;
    ASSERT_TRUE(server->start(why)) << why;
    ASSERT_TRUE(waitFor([&] { return dlg->m_hComm.valid(); }, 20000)) << status().toStdString();
    EXPECT_TRUE(deviceRuns(B57600)) << "the rate chosen goes again, not the server's configured 9600";
    EXPECT_TRUE(waitFor([&] { return status().contains(str("服务器确认 57600 8N1")); })) << status().toStdString();
    pty.send("two");
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("one|two"); })) << recvArea().toStdString();
    EXPECT_TRUE(waitFor([&] { return edit(1053)->text() == str("接收：7"); })) << "the counter goes on";
    send(QStringLiteral("new"));
    ASSERT_TRUE(deviceReceives(3));
    EXPECT_EQ(received, "new") << "nothing sent while the connection was lost arrives";
}

TEST_F(NetworkSessionTest, RawTcpCarriesTheBytesAndGreysTheLineControlWithTheReason) {
    openServed(false);
    EXPECT_EQ(status(), str("%1 已连接：原始 TCP 连接，线路设置传不到设备").arg(address));
    for (int id : {1070, 1071, 1072}) {
        EXPECT_FALSE(item(id)->isEnabled()) << id;
        EXPECT_TRUE(item(id)->toolTip().contains(str("原始 TCP"))) << id;
    }
    pty.send(std::string("\xff\x00\r", 3));
    EXPECT_TRUE(waitFor([&] { return edit(1053)->text() == str("接收：3"); }));
    send(QStringLiteral("AB"));
    ASSERT_TRUE(deviceReceives(2));
    EXPECT_EQ(received, "AB");
    // Multi-machine mode cannot change parity here: said at the first send.
    combo(1036)->setCurrentIndex(1);
    emit combo(1036)->activated(1);
    send(QStringLiteral("C"));
    EXPECT_TRUE(status().contains(str("改不了校验位"))) << status().toStdString();
}

}  // namespace
}  // namespace quillon::test
