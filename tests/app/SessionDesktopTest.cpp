// The session desktop on a private bus of the test's own: the file manager's
// ShowItems call, the fallback to the folder, and file URLs that read back as
// the same path whatever the name holds.
#include "SessionDesktop.h"
#include "WaitFor.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace quillon::test {
namespace {

const QStringList kNames = {
    QStringLiteral("plain.txt"),
    QStringLiteral("a b \"c\" 'd' ;e $(touch f) `g`.txt"),
    QStringLiteral("hash#frag?query&x=1.txt"),
    QStringLiteral("percent%20already.txt"),
    QStringLiteral("line\nbreak.txt"),
    QStringLiteral("中文 名.txt"),
};

// A bus daemon of the test's own, which starts no services.
class PrivateBus {
public:
    PrivateBus() {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty() || !m_dir.isValid()) return;
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) return;
        config.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)").arg(m_dir.path()).toUtf8());
        config.close();
        m_daemon.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                QStringLiteral("--print-address")});
        if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
            address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

class FakeFileManager : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.interface() != QStringLiteral("org.freedesktop.FileManager1") ||
            message.member() != QStringLiteral("ShowItems"))
            return false;
        calls.push_back(message.arguments());
        connection.send(message.createReply());
        return true;
    }
    std::vector<QList<QVariant>> calls;
};

class SessionDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (bus.address.isEmpty()) GTEST_SKIP() << "no dbus-daemon to run a private bus with";
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file manager"));
    }

    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(bus.address, name); }
    SessionDesktop desktop(const QDBusConnection& connection) {
        return SessionDesktop(connection, [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
    }

    PrivateBus bus;
    QTemporaryDir dir;
    std::vector<QUrl> opened;
};

TEST_F(SessionDesktopTest, TheFileManagerShowsTheFileAndNothingElseOpens) {
    QDBusConnection fmBus = connect(QStringLiteral("file manager"));
    FakeFileManager fm;
    ASSERT_TRUE(fmBus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fm));
    ASSERT_TRUE(fmBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    SessionDesktop session = desktop(connect(QStringLiteral("desktop")));

    for (const QString& name : kNames) {
        SCOPED_TRACE(name.toStdString());
        const QString path = dir.filePath(name);
        fm.calls.clear();
        session.showInFolder(path);
        ASSERT_TRUE(waitFor([&] { return !fm.calls.empty(); }));
        const QList<QVariant>& args = fm.calls[0];
        ASSERT_EQ(args.size(), 2);
        const QStringList uris = args[0].toStringList();
        ASSERT_EQ(uris.size(), 1);
        // A URI proper: nothing in it that a receiver could split or quote.
        EXPECT_FALSE(uris[0].contains(u' ') || uris[0].contains(u'"') || uris[0].contains(u'\n'));
        EXPECT_EQ(QUrl(uris[0]).toLocalFile(), path);
        EXPECT_EQ(args[1].toString(), QString());
    }
    QTest::qWait(20);
    EXPECT_TRUE(opened.empty());
}

TEST_F(SessionDesktopTest, WithoutAFileManagerTheFolderOpens) {
    const QString path = dir.filePath(kNames[1]);
    // A bus on which nobody owns the file manager's name.
    SessionDesktop onBus = desktop(connect(QStringLiteral("desktop")));
    onBus.showInFolder(path);
    ASSERT_TRUE(waitFor([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0].toLocalFile(), dir.path());

    // No bus at all.
    opened.clear();
    SessionDesktop noBus = desktop(QDBusConnection::connectToBus(QStringLiteral("unix:path=") + dir.filePath(
                                                                     QStringLiteral("no-bus")),
                                                                 QStringLiteral("file manager")));
    noBus.showInFolder(path);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].toLocalFile(), dir.path());
}

TEST(SessionDesktopFiles, AFileOpensByAUrlThatReadsBackAsItsPath) {
    QTemporaryDir dir;
    std::vector<QUrl> opened;
    SessionDesktop session(QDBusConnection(QStringLiteral("unused")), [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    for (const QString& name : kNames) session.openFile(dir.filePath(name));
    ASSERT_EQ(opened.size(), static_cast<std::size_t>(kNames.size()));
    for (qsizetype i = 0; i < kNames.size(); ++i) {
        EXPECT_TRUE(opened[i].isLocalFile()) << kNames[i].toStdString();
        EXPECT_EQ(opened[i].toLocalFile(), dir.filePath(kNames[i])) << kNames[i].toStdString();
        // What the desktop's opener gets on its command line: one word.
        const QByteArray encoded = opened[i].toEncoded();
        EXPECT_FALSE(encoded.contains(' ') || encoded.contains('"') || encoded.contains('\n'))
            << encoded.toStdString();
    }
}

}  // namespace
}  // namespace quillon::test
