// The lists the program keeps across starts: written whole, read back as
// written, a file that is not the list set aside rather than lost, and a
// folder that cannot be written said rather than fatal.
#include "Remembered.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <ostream>
#include <thread>

namespace quillon {
namespace {

class RememberedTest : public ::testing::Test {
protected:
    QString folder() const { return scratch.filePath(QStringLiteral("config/quillon")); }
    QString file(const QString& kind) const { return folder() + QLatin1Char('/') + kind + QStringLiteral(".json"); }
    void writeRaw(const QString& kind, const QByteArray& bytes) {
        QDir().mkpath(folder());
        QFile f(file(kind));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QJsonArray items(std::initializer_list<const char*> hex) {
        QJsonArray a;
        for (const char* h : hex) a.append(QJsonObject{{"bytes", QString::fromLatin1(h)}});
        return a;
    }

    QTemporaryDir scratch;
};

TEST_F(RememberedTest, AListWrittenIsReadBackAsItWasAndTheFolderIsMadeOnTheWay) {
    const Remembered remembered(folder());
    EXPECT_EQ(remembered.read("history").outcome, RememberedRead::Outcome::Missing);
    const QJsonArray list = items({"00 FF 0D 0A", "D6 D0 CE C4"});
    ASSERT_EQ(remembered.write("history", list), 0);
    const RememberedRead read = remembered.read("history");
    EXPECT_EQ(read.outcome, RememberedRead::Outcome::Read);
    EXPECT_EQ(read.items, list);
    EXPECT_EQ(remembered.read("quick-send").outcome, RememberedRead::Outcome::Missing) << "each list its own file";
}

struct DamagedCase {
    const char* name;
    QByteArray content;
};

class DamagedFile : public RememberedTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsSetAsideWholeAndTheListStartsEmpty) {
    writeRaw("history", GetParam().content);
    const Remembered remembered(folder());
    const RememberedRead read = remembered.read("history");
    EXPECT_EQ(read.outcome, RememberedRead::Outcome::SetAside);
    EXPECT_TRUE(read.items.isEmpty());
    EXPECT_FALSE(QFile::exists(file("history")));
    QFile aside(read.setAsideAs);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << read.setAsideAs.toStdString();
    EXPECT_EQ(aside.readAll(), GetParam().content) << "kept as it was";
    EXPECT_TRUE(read.setAsideAs.startsWith(folder()));
    // The next write starts the list afresh beside what was set aside.
    ASSERT_EQ(remembered.write("history", items({"41"})), 0);
    EXPECT_EQ(remembered.read("history").outcome, RememberedRead::Outcome::Read);
    EXPECT_TRUE(QFile::exists(read.setAsideAs));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFile,
    ::testing::Values(DamagedCase{"CutShort", R"({"list":"history","version":1,"items":[{"by)"},
                      DamagedCase{"NotJson", QByteArray("\x00\xFF garbage", 10)},
                      DamagedCase{"AnotherList", R"({"list":"quick-send","version":1,"items":[]})"},
                      DamagedCase{"ANewerVersion", R"({"list":"history","version":2,"items":[]})"},
                      DamagedCase{"ItemsNotAList", R"({"list":"history","version":1,"items":{}})"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RememberedTest, AFolderThatCannotBeMadeIsSaidNotFatal) {
    // A file where the folder should be: refused whatever the user's rights
    // (root included), as a read-only folder refuses a plain user.
    QDir().mkpath(scratch.filePath(QStringLiteral("config")));
    QFile blocker(folder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Remembered remembered(folder());
    EXPECT_NE(remembered.write("history", items({"41"})), 0);
    EXPECT_EQ(remembered.read("history").outcome, RememberedRead::Outcome::Missing);
}

// A list that cannot be written is said with the cause the system gave, and
// leaves the folder as it was: the file unchanged, no temporary file behind.
struct UnwritableCase {
    const char* name;
    int error;
    // Makes `folder` (the list folder, its parent made) refuse the write.
    std::function<void(const QString& folder)> block;
    // The folder the list is kept in, from the scratch folder's config/quillon.
    std::function<QString(const QString& folder)> keptIn = [](const QString& folder) { return folder; };
};

std::ostream& operator<<(std::ostream& os, const UnwritableCase& c) { return os << c.name; }

class UnwritableList : public RememberedTest, public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableList, IsRefusedWithTheSystemsOwnCause) {
    QDir().mkpath(scratch.filePath(QStringLiteral("config")));
    GetParam().block(folder());
    const QString keptIn = GetParam().keptIn(folder());
    const QStringList before = QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
    const Remembered remembered(keptIn);
    EXPECT_EQ(remembered.write("history", items({"41"})), GetParam().error);
    EXPECT_EQ(QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              GetParam().error == EISDIR ? QStringList{"history.json"} : QStringList{})
        << "nothing left behind";
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnwritableList,
    ::testing::Values(
        // A file where the folder should be.
        UnwritableCase{"FolderIsAFile", ENOTDIR,
                       [](const QString& folder) {
                           QFile f(folder);
                           ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       }},
        // A folder where the file should be: no rename replaces it.
        UnwritableCase{"FileIsAFolder", EISDIR,
                       [](const QString& folder) { ASSERT_TRUE(QDir().mkpath(folder + "/history.json")); }},
        // A link that leads to itself where the folder should be.
        UnwritableCase{"FolderLinksToItself", ELOOP,
                       [](const QString& folder) { ASSERT_TRUE(QFile::link(folder, folder)); }},
        // A folder name longer than any file system takes ($XDG_CONFIG_HOME
        // is the user's to set).
        UnwritableCase{"FolderNameTooLong", ENAMETOOLONG, [](const QString&) {},
                       [](const QString& folder) { return folder + "/" + QString(300, QLatin1Char('x')); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RememberedTest, AFileThatCannotBeReadIsSaidWithItsCauseAndLeftAsItIs) {
    // A folder where the file should be opens, but cannot be read, for
    // root as well.
    ASSERT_TRUE(QDir().mkpath(file("history")));
    const RememberedRead read = Remembered(folder()).read("history");
    EXPECT_EQ(read.outcome, RememberedRead::Outcome::Unreadable);
    EXPECT_EQ(read.error, EISDIR);
    EXPECT_TRUE(QFileInfo(file("history")).isDir());
}

TEST_F(RememberedTest, AFileKeepsThePermissionsItsUserGaveIt) {
    const Remembered remembered(folder());
    ASSERT_EQ(remembered.write("history", items({"41"})), 0);
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(file("history"), own));
    ASSERT_EQ(remembered.write("history", items({"42"})), 0);
    EXPECT_EQ(QFile::permissions(file("history")) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), own);
    EXPECT_EQ(remembered.read("history").items, items({"42"}));
}

TEST_F(RememberedTest, TwoInstancesWritingAtOnceLeaveOneWholeList) {
    // Two programs saving their lists over and over: a reader always finds
    // one of the two lists whole, never a mix or a cut.
    const QJsonArray first = items({"01 02 03", "04"});
    QJsonArray second;
    for (int i = 0; i < 200; ++i) second.append(QJsonObject{{"bytes", QStringLiteral("AA BB CC DD EE FF")}});
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    auto writer = [&](const QJsonArray& list) {
        const Remembered mine(folder());
        while (!stop.load())
            if (mine.write("history", list) != 0) ++failures;
    };
    std::thread a(writer, first);
    std::thread b(writer, second);
    const Remembered reader(folder());
    int seen = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen < 300 && std::chrono::steady_clock::now() < guard) {
        const RememberedRead read = reader.read("history");
        if (read.outcome == RememberedRead::Outcome::Missing) continue;  // before the first rename
        EXPECT_EQ(read.outcome, RememberedRead::Outcome::Read) << "a reader met a half-written list";
        if (read.outcome != RememberedRead::Outcome::Read) break;
        EXPECT_TRUE(read.items == first || read.items == second);
        ++seen;
    }
    stop = true;
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(seen, 300);
}

}  // namespace
}  // namespace quillon
