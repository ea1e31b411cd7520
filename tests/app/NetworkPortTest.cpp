// Network ports in the port group: the list's remembered addresses and its
// item that adds one, the dialog, and opening one without blocking the
// window (refused, given up). Connections through a real server are in
// NetworkSessionTest.cpp.
#include "CHexEdit.h"
#include "CNetworkPortDlg.h"
#include "MainWindowTestSupport.h"
#include "CRecvView.h"
#include "NetworkPortList.h"
#include "ProtocolPeer.h"
#include "WaitFor.h"

#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <ostream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillon::test {
namespace {

// A loopback port where nothing listens: bound and closed again.
std::uint16_t closedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A loopback server that takes connections and says nothing: an RFC 2217
// opening then waits for its first word.
class SilentServer {
public:
    SilentServer() {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 4);
        socklen_t len = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

class NetworkPortTest : public MainWindowTest {
protected:
    void SetUp() override { tree.addPty("ttyV0"); }

    // The addresses a previous run kept, newest first.
    void keptBefore(const QStringList& addresses) {
        const Remembered store(QString::fromStdString(tree.roots().configFolder));
        NetworkPortList list(store);
        for (auto it = addresses.rbegin(); it != addresses.rend(); ++it) ASSERT_EQ(list.use(*it), QString());
    }
    QStringList kept() const {
        const Remembered store(QString::fromStdString(tree.roots().configFolder));
        NetworkPortList list(store);
        list.load();
        return list.addresses();
    }
    QStringList listed() const {
        QStringList items;
        for (int i = 0; i < combo(1003)->count(); ++i) items << combo(1003)->itemText(i);
        return items;
    }
    void choose(int index) {
        combo(1003)->setCurrentIndex(index);
        emit combo(1003)->activated(index);
    }
    // Chooses the list's last item and runs `steps` in the dialog it opens.
    // Returns whether the dialog opened.
    bool withDialog(const std::function<void(CNetworkPortDlg&)>& steps) {
        bool opened = false;
        QTimer::singleShot(0, dlg.get(), [&] {
            auto* d = dlg->findChild<CNetworkPortDlg*>();
            opened = d && d->isVisible() && d->isModal();
            if (opened) steps(*d);
            if (d && d->isVisible()) {
                ADD_FAILURE() << "the network port dialog was left open";
                d->reject();
            }
        });
        choose(combo(1003)->count() - 1);
        return opened;
    }
    static void type(CNetworkPortDlg& d, const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(d.GetDlgItem(1200));
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    static QString problem(CNetworkPortDlg& d) { return qobject_cast<QLabel*>(d.GetDlgItem(1201))->text(); }
    static void clickOk(CNetworkPortDlg& d) { QTest::mouseClick(d.GetDlgItem(1), Qt::LeftButton); }
    static void clickCancel(CNetworkPortDlg& d) { QTest::mouseClick(d.GetDlgItem(2), Qt::LeftButton); }
    QString status() const { return edit(1067)->text(); }
    QString recvArea() const { return dlg->m_editRecv->toPlainText(); }

    // Opens the remembered network port 1 while `peer` plays its server:
    // `serve` runs once the server has the connection, the window's pace
    // going on around it.
    void openServedBy(ProtocolPeer& peer, const std::function<void()>& serve) {
        choose(1);
        QTest::mouseClick(button(1000), Qt::LeftButton);
        ASSERT_TRUE(peer.accept());
        serve();
        ASSERT_TRUE(waitFor([&] { return dlg->m_bPortOpen && dlg->m_hComm.valid(); })) << status().toStdString();
        EXPECT_TRUE(prompter.messages.empty());
    }

    QString folder() const { return QString::fromStdString(tree.roots().configFolder); }
    QString file() const { return folder() + QStringLiteral("/network-ports.json"); }
    void keptRaw(const QByteArray& content) {
        QDir().mkpath(folder());
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Adds `address` through the dialog, as a user does.
    void add(const QString& address) {
        ASSERT_TRUE(withDialog([&](CNetworkPortDlg& d) {
            type(d, address);
            clickOk(d);
        }));
        // What the list has to say comes after the choice's own sentence.
        QCoreApplication::processEvents();
    }
};

// What the client says first: WILL/DO BINARY, WILL/DO SGA, WILL COM-PORT.
const std::string kHello("\xFF\xFB\x00\xFF\xFD\x00\xFF\xFB\x03\xFF\xFD\x03\xFF\xFB\x2C", 15);

TEST_F(NetworkPortTest, TheListHasTheMachinesPortsThenTheNetworkPortsUsedBeforeThenTheItemThatAddsOne) {
    keptBefore({"tcp://10.0.0.2:4001", "rfc2217://192.168.1.10:7000"});
    create();
    EXPECT_EQ(listed(), (QStringList{"ttyV0", "tcp://10.0.0.2:4001", "rfc2217://192.168.1.10:7000", str("添加网络端口...")}));
    EXPECT_EQ(combo(1003)->currentIndex(), 0) << "the start selection stays the machine's first port";
    EXPECT_EQ(dlg->m_strPortPath, tree.devicePath("ttyV0"));
    // Rebuilt at each drop-down, the same way.
    emit combo(1003)->dropDown();
    EXPECT_EQ(listed().size(), 4);
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(NetworkPortTest, TheDialogTakesAnAddressInFullFormAndTheListChoosesAndKeepsIt) {
    create();
    dlg->show();
    const bool opened = withDialog([&](CNetworkPortDlg& d) {
        EXPECT_EQ(d.windowTitle(), str("网络端口"));
        // A malformed address is said, and the dialog stays open.
        for (const char* wrong : {"", "192.168.1.10", "telnet://h:23", "h:70000", "::1:7000"}) {
            type(d, QString::fromLatin1(wrong));
            clickOk(d);
            EXPECT_TRUE(d.isVisible()) << wrong;
            EXPECT_FALSE(problem(d).isEmpty()) << wrong;
        }
        type(d, QStringLiteral("127.0.0.1:7000"));
        clickOk(d);
        EXPECT_FALSE(d.isVisible());
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(combo(1003)->currentText(), QStringLiteral("rfc2217://127.0.0.1:7000")) << "chosen in full form";
    EXPECT_EQ(dlg->m_strPortPath, "rfc2217://127.0.0.1:7000");
    EXPECT_TRUE(button(1000)->isEnabled());
    EXPECT_EQ(kept(), QStringList{"rfc2217://127.0.0.1:7000"}) << "remembered across starts";
    EXPECT_EQ(listed().last(), str("添加网络端口...")) << "the item that adds one stays last";
}

TEST_F(NetworkPortTest, CancelPutsTheEarlierChoiceBack) {
    keptBefore({"tcp://10.0.0.2:4001"});
    create();
    choose(1);
    ASSERT_EQ(dlg->m_strPortPath, "tcp://10.0.0.2:4001");
    ASSERT_TRUE(withDialog([&](CNetworkPortDlg& d) {
        type(d, QStringLiteral("tcp://10.0.0.3:4001"));
        clickCancel(d);
    }));
    EXPECT_EQ(combo(1003)->currentText(), QStringLiteral("tcp://10.0.0.2:4001"));
    EXPECT_EQ(dlg->m_strPortPath, "tcp://10.0.0.2:4001");
    EXPECT_EQ(kept(), QStringList{"tcp://10.0.0.2:4001"}) << "nothing kept from a cancelled dialog";
}

TEST_F(NetworkPortTest, TheTenNewestAreKeptAndDeleteInTheOpenListForgetsOne) {
    QStringList eleven;
    for (int i = 0; i < 11; ++i) eleven << QStringLiteral("rfc2217://10.0.0.%1:7000").arg(i);
    keptBefore(eleven);
    EXPECT_EQ(kept().size(), 10);
    EXPECT_EQ(kept().first(), eleven.first());
    create();
    QAbstractItemView* view = combo(1003)->view();
    view->setCurrentIndex(combo(1003)->model()->index(2, 0));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
    EXPECT_FALSE(listed().contains(eleven[1]));
    EXPECT_FALSE(kept().contains(eleven[1]));
    EXPECT_EQ(kept().size(), 9);
    // The machine's ports and the dialog's item are not forgotten.
    view->setCurrentIndex(combo(1003)->model()->index(0, 0));
    QCoreApplication::sendEvent(view, &del);
    EXPECT_EQ(listed().first(), QStringLiteral("ttyV0"));
}

TEST_F(NetworkPortTest, AKeptFileThatIsNotTheListIsSetAsideAndSaid) {
    const QString folder = QString::fromStdString(tree.roots().configFolder);
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/network-ports.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ damaged");
    file.close();
    create();
    EXPECT_TRUE(status().contains(str("另存为"))) << status().toStdString();
    EXPECT_EQ(listed(), (QStringList{"ttyV0", str("添加网络端口...")}));
}

// A kept file that holds something other than addresses (edited by hand,
// damaged on the way) is set aside whole and said, as every kept list's is,
// never trimmed to what reads and written over.
struct NotTheListCase {
    const char* name;
    QByteArray content;
};

std::ostream& operator<<(std::ostream& os, const NotTheListCase& c) { return os << c.name; }

class NetworkPortFileNotTheList : public NetworkPortTest, public ::testing::WithParamInterface<NotTheListCase> {};

TEST_P(NetworkPortFileNotTheList, IsSetAsideWholeAndSaid) {
    keptRaw(GetParam().content);
    create();
    const QString said = status();
    const QString start = str("网络端口列表文件无法识别，已另存为 ") + file();
    ASSERT_TRUE(said.startsWith(start)) << said.toStdString();
    EXPECT_TRUE(said.endsWith(str("，网络端口列表从空开始"))) << said.toStdString();
    EXPECT_EQ(listed(), (QStringList{"ttyV0", str("添加网络端口...")}));
    QFile aside(said.mid(start.size() - file().size()).section(str("，"), 0, 0));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << aside.fileName().toStdString();
    EXPECT_EQ(aside.readAll(), GetParam().content) << "kept as it was";
    // The list starts afresh beside it.
    add(QStringLiteral("tcp://10.0.0.9:4001"));
    EXPECT_EQ(kept(), QStringList{"tcp://10.0.0.9:4001"});
    EXPECT_TRUE(aside.exists());
}

INSTANTIATE_TEST_SUITE_P(Table, NetworkPortFileNotTheList, ::testing::Values(
    NotTheListCase{"AnEntryThatIsNoAddress",
                   R"({"list":"network-ports","version":1,"items":[{"address":"tcp://10.0.0.2:4001"},{"address":"10.0.0.3"}]})"},
    NotTheListCase{"AnAddressThatIsNoText",
                   R"({"list":"network-ports","version":1,"items":[{"address":4001}]})"},
    NotTheListCase{"AnEntryThatIsNoObject",
                   R"({"list":"network-ports","version":1,"items":["tcp://10.0.0.2:4001"]})"},
    NotTheListCase{"MoreThanTen",
                   R"({"list":"network-ports","version":1,"items":[)"
                   R"({"address":"h:1"},{"address":"h:2"},{"address":"h:3"},{"address":"h:4"},{"address":"h:5"},)"
                   R"({"address":"h:6"},{"address":"h:7"},{"address":"h:8"},{"address":"h:9"},{"address":"h:10"},)"
                   R"({"address":"h:11"}]})"},
    NotTheListCase{"CutShort", R"({"list":"network-ports","version":1,"items":[{"addr)"}),
    [](const ::testing::TestParamInfo<NotTheListCase>& r) { return std::string(r.param.name); });

TEST_F(NetworkPortTest, AnAddressKeptInShortFormIsTakenInFullForm) {
    keptRaw(R"({"list":"network-ports","version":1,"items":[{"address":"10.0.0.2:4001"},{"address":"tcp://10.0.0.3:4001"}]})");
    create();
    EXPECT_EQ(listed(), (QStringList{"ttyV0", "rfc2217://10.0.0.2:4001", "tcp://10.0.0.3:4001", str("添加网络端口...")}));
    EXPECT_TRUE(status().isEmpty()) << status().toStdString();
}

TEST_F(NetworkPortTest, AFileThatCannotBeReadIsSaidWithItsCauseAndNeverWrittenOver) {
    // A folder where the file should be: unreadable for root as well.
    ASSERT_TRUE(QDir().mkpath(file()));
    create();
    EXPECT_EQ(status(), str("网络端口列表文件读取失败（错误 %1），网络端口列表从空开始，本次不保存").arg(EISDIR));
    add(QStringLiteral("tcp://10.0.0.9:4001"));
    EXPECT_EQ(listed(), (QStringList{"ttyV0", "tcp://10.0.0.9:4001", str("添加网络端口...")})) << "for the session";
    EXPECT_TRUE(QFileInfo(file()).isDir()) << "left as it was";
    EXPECT_FALSE(status().contains(str("网络端口列表"))) << "nothing more to say: " << status().toStdString();
}

TEST_F(NetworkPortTest, AListThatCannotBeWrittenIsSaidWithItsCauseOnce) {
    // A file where the folder should be: refused for root as well.
    QDir().mkpath(QFileInfo(folder()).path());
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    create();
    EXPECT_TRUE(status().isEmpty()) << "no list yet: " << status().toStdString();
    add(QStringLiteral("tcp://10.0.0.9:4001"));
    EXPECT_EQ(status(), str("网络端口列表无法保存到 %1（错误 %2），只保留到程序关闭").arg(folder()).arg(ENOTDIR));
    add(QStringLiteral("tcp://10.0.0.8:4001"));
    EXPECT_FALSE(status().contains(str("网络端口列表"))) << "the same cause is said once: " << status().toStdString();
    EXPECT_EQ(listed(), (QStringList{"ttyV0", "tcp://10.0.0.8:4001", "tcp://10.0.0.9:4001", str("添加网络端口...")}));
}

TEST_F(NetworkPortTest, EveryListThatCouldNotBeTakenAtTheStartIsSaid) {
    keptRaw("{ damaged");
    QFile history(folder() + QStringLiteral("/history.json"));
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.write("[]");
    history.close();
    create();
    EXPECT_TRUE(status().startsWith(str("网络端口列表文件无法识别"))) << status().toStdString();
    EXPECT_TRUE(status().contains(str("；历史记录文件无法识别"))) << status().toStdString();
}

TEST_F(NetworkPortTest, ARefusedConnectionShowsItsBoxAndTheWindowWasNeverBlocked) {
    const QString address = QStringLiteral("tcp://127.0.0.1:%1").arg(closedLoopbackPort());
    keptBefore({address});
    create();
    choose(1);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    // The click returns at once, the connection still being made.
    EXPECT_EQ(status(), str("正在连接 %1 …").arg(address));
    EXPECT_EQ(button(1000)->text(), str("关闭串口"));
    EXPECT_FALSE(combo(1003)->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !prompter.messages.empty(); }));
    EXPECT_EQ(prompter.messages[0].text, str("串口打开错误:111"));
    EXPECT_TRUE(status().contains(str("拒绝连接"))) << status().toStdString();
    EXPECT_EQ(button(1000)->text(), str("打开串口"));
    EXPECT_TRUE(combo(1003)->isEnabled());
    EXPECT_FALSE(dlg->m_bPortOpen);
}

TEST_F(NetworkPortTest, TheOpenButtonGivesUpAConnectionStillBeingMade) {
    SilentServer server;
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port());
    keptBefore({address});
    create();
    choose(1);
    QTest::mouseClick(button(1000), Qt::LeftButton);
    ASSERT_EQ(button(1000)->text(), str("关闭串口"));
    QTest::mouseClick(button(1000), Qt::LeftButton);
    EXPECT_EQ(button(1000)->text(), str("打开串口"));
    EXPECT_TRUE(combo(1003)->isEnabled());
    EXPECT_TRUE(status().startsWith(str("已取消连接"))) << status().toStdString();
    // Nothing of the attempt given up arrives later.
    QTest::qWait(100);
    EXPECT_FALSE(dlg->m_bPortOpen);
    EXPECT_TRUE(prompter.messages.empty());
}

// A server that agrees to COM-PORT but answers no setting keeps the opening
// waiting for its first word; the device behind it prints a line at once.
// That line came after the connection stood: it is shown and counted, not
// purged as a terminal's stale queue is.
TEST_F(NetworkPortTest, WhatTheDeviceSaysWhileTheOpeningWaitsIsShownAndCounted) {
    ProtocolPeer peer;
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(peer.port());
    keptBefore({address});
    create();
    openServedBy(peer, [&] {
        peer.send("boot 1.2\r\n");
        EXPECT_EQ(peer.receive(kHello.size()), kHello);
        peer.send(std::string("\xFF\xFD\x2C", 3));
    });
    EXPECT_TRUE(waitFor([&] { return edit(1053)->text() == str("接收：10"); })) << edit(1053)->text().toStdString();
    EXPECT_TRUE(recvArea().startsWith(QStringLiteral("boot 1.2"))) << recvArea().toStdString();
    peer.send("ok");
    EXPECT_TRUE(waitFor([&] { return recvArea().endsWith(QStringLiteral("ok")); })) << recvArea().toStdString();
    EXPECT_TRUE(recvArea().startsWith(QStringLiteral("boot 1.2"))) << recvArea().toStdString();
}

// Many serial device servers serve a plain socket behind HOST:PORT. One that
// never negotiates is raw TCP: its bytes exactly, ours unescaped, the line
// control greyed with the reason, said once on the status line; the address
// kept is the one the user gave.
TEST_F(NetworkPortTest, AServerThatNeverSpeaksTelnetRunsAsRawTcpWithEveryByteAsItIs) {
    ProtocolPeer peer;
    const QString address = QStringLiteral("rfc2217://127.0.0.1:%1").arg(peer.port());
    keptBefore({address});
    create();
    dlg->show();
    dlg->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.get()));
    QTest::mouseClick(check(1023), Qt::LeftButton);
    ASSERT_TRUE(dlg->m_bHexDisplay);
    openServedBy(peer, [&] {
        peer.send(std::string("\x01\xFF\x02\xFF\xFF\x03", 6));
        EXPECT_EQ(peer.receive(kHello.size()), kHello) << "the opening's negotiation, unanswered";
    });
    EXPECT_EQ(status(), str("%1 已连接：服务器不支持 RFC 2217，按原始 TCP 收发").arg(address));
    for (int id : {1070, 1071, 1072}) {
        EXPECT_FALSE(item(id)->isEnabled()) << id;
        EXPECT_TRUE(item(id)->toolTip().contains(str("不支持 RFC 2217"))) << id;
    }
    EXPECT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("01 FF 02 FF FF 03 "); })) << recvArea().toStdString();
    EXPECT_TRUE(waitFor([&] { return edit(1053)->text() == str("接收：6"); })) << edit(1053)->text().toStdString();

    dlg->m_editSend->setPlainText(QStringLiteral("FF 01 FF FF "));
    dlg->m_bHexSend = true;
    QTest::keyClick(dlg->m_editSend, Qt::Key_Return, Qt::ControlModifier);
    std::string got;
    EXPECT_TRUE(waitFor([&] {
        got += peer.receiveFor(5);
        return got.size() >= 4;
    }));
    EXPECT_EQ(got, std::string("\xFF\x01\xFF\xFF", 4)) << "sent as it is, nothing doubled";
    EXPECT_TRUE(waitFor([&] { return edit(1050)->text() == str("发送：4"); }));
    EXPECT_EQ(peer.receiveFor(50), "") << "no settings or lines went out";
    EXPECT_EQ(kept(), QStringList{address}) << "the address as given, not rewritten as tcp://";
}

}  // namespace
}  // namespace quillon::test
