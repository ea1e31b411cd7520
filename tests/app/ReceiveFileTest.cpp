// The receive file box 1059: choosing the file, and the copy of what the
// receive area shows while data streams in.
#include "FileTestSupport.h"
#include "HexText.h"

#include <thread>

namespace quillon::test {
namespace {

using ReceiveFileTest = FileTest;

// Printable text with CR LF every 64 bytes, which text display shows as it
// comes, or bytes of every value for hex display.
std::string floodBytes(std::size_t n, bool binary) {
    std::string bytes(n, '\0');
    std::uint32_t state = 0x2545F491u;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1664525u + 1013904223u;
        if (binary) bytes[i] = static_cast<char>(state >> 24);
        else if (i % 64 == 62) bytes[i] = '\r';
        else if (i % 64 == 63) bytes[i] = '\n';
        else bytes[i] = static_cast<char>(0x20 + (state >> 24) % 95);
    }
    return bytes;
}

// The device floods the port from a thread of its own, as fast as the
// pseudo-terminal takes it.
class Flood {
public:
    Flood(int peerFd, std::string bytes)
        : m_bytes(std::move(bytes)), m_thread([this, peerFd] {
              std::size_t done = 0;
              while (done < m_bytes.size()) {
                  const ssize_t r = ::write(peerFd, m_bytes.data() + done, m_bytes.size() - done);
                  if (r > 0) done += static_cast<std::size_t>(r);
                  else if (!(r < 0 && errno == EINTR)) break;
              }
          }) {}
    ~Flood() { m_thread.join(); }

private:
    const std::string m_bytes;
    std::thread m_thread;
};

constexpr std::size_t kTextFlood = std::size_t(2) << 20;
constexpr std::size_t kHexFlood = std::size_t(1) << 20;

TEST_F(ReceiveFileTest, TheSaveDialogProposesANameAndTheChosenFileStartsEmpty) {
    click(1059);
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    const RecordingPrompter::FileDialog& d = prompter.fileDialogs[0];
    EXPECT_EQ(d.kind, RecordingPrompter::Save);
    EXPECT_EQ(d.request.title, str("选择要保存接收的文件"));
    ASSERT_EQ(d.request.filters.size(), 1);
    EXPECT_EQ(d.request.filters[0].label, QStringLiteral("Text Files(*.txt)"));
    EXPECT_EQ(d.request.filters[0].patterns, QStringLiteral("*.txt"));
    EXPECT_EQ(d.request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_EQ(d.request.fileName, QStringLiteral("Serialdata"));
    EXPECT_FALSE(check(1059)->isChecked()) << "cancelled";
    EXPECT_FALSE(dlg->m_fileRecv.isOpen());

    // A file that cannot be created.
    click(1059, path(QStringLiteral("missing/recv.txt")));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str("你所选择的文件无法打开"));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_FALSE(check(1059)->isChecked());
    EXPECT_FALSE(dlg->m_fileRecv.isOpen());

    // An existing file is emptied; choosing it again empties it again, and
    // the dialog starts with the last path.
    const QString file = path(QStringLiteral("recv.txt"));
    writeFile(file, "earlier content");
    click(1059, file);
    EXPECT_TRUE(check(1059)->isChecked());
    EXPECT_TRUE(dlg->m_fileRecv.isOpen());
    EXPECT_EQ(dlg->m_strRecvFile, file);
    EXPECT_EQ(fileText(file), "");
    deviceSends("OK");
    ASSERT_TRUE(waitFor([&] { return fileText(file) == "OK"; }));
    click(1059);
    EXPECT_FALSE(dlg->m_fileRecv.isOpen());
    EXPECT_EQ(dlg->m_strRecvFile, file);
    click(1059, file);
    EXPECT_EQ(prompter.fileDialogs.back().request.fileName, file);
    EXPECT_EQ(fileText(file), "");
    EXPECT_EQ(prompter.messages.size(), 1u);
}

TEST_F(ReceiveFileTest, TheFileHoldsWhatWasShownUnderAFlood) {
    const QString file = path(QStringLiteral("recv.txt"));
    click(1059, file);
    std::string expected = "OK\r\n";
    deviceSends(expected);
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("OK\r\n"); }));
    // The line break before a send goes to the file too.
    dlg->m_editSend->setPlainText(QStringLiteral("AT"));
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(2));
    ASSERT_TRUE(waitFor([&] { return recvArea() == QStringLiteral("OK\r\n\r\n"); }));
    expected += "\r\n";

    const std::string text = floodBytes(kTextFlood, false);
    {
        Flood flood(tree.peerFd("ttyV0"), text);
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount == static_cast<int>(4 + kTextFlood); }, 60000));
    }
    expected += text;
    QTest::mouseClick(check(1023), Qt::LeftButton);
    const std::string bytes = floodBytes(kHexFlood, true);
    {
        Flood flood(tree.peerFd("ttyV0"), bytes);
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount == static_cast<int>(4 + kTextFlood + kHexFlood); }, 60000));
    }
    expected += toHexText(bytes);
    // The last copies follow the last count.
    ASSERT_TRUE(waitFor([&] { return fileText(file).size() >= expected.size(); }));
    click(1059);
    const std::string got = fileText(file);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected) << "the file differs from what was shown";
    EXPECT_TRUE(prompter.messages.empty());
}

// The box is cleared right after the window thread has shown an append.
// A worker copies what it reads to the file just before it queues it for the
// area, so by then the file holds all that is shown and maybe some that is
// queued to be shown next. Installed on the application: a show comes as a
// posted call after a quiet spell, and from the display scheduler's timer
// while a stream lasts.
class ClearRightAfterAnAppend : public QObject {
public:
    ClearRightAfterAnAppend(CQuillonDlg& dlg, QCheckBox& box) : m_dlg(dlg), m_box(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!armed || (event->type() != QEvent::MetaCall && event->type() != QEvent::Timer)) return false;
        const qsizetype before = m_dlg.m_editRecv->textLength();
        watched->event(event);
        if (m_dlg.m_editRecv->textLength() > before) {
            armed = false;
            QTest::mouseClick(&m_box, Qt::LeftButton);
            shownAtClear = m_dlg.m_editRecv->toPlainText();
        }
        return true;
    }
    bool armed = false;
    QString shownAtClear;

private:
    CQuillonDlg& m_dlg;
    QCheckBox& m_box;
};

TEST_F(ReceiveFileTest, ClearingTheBoxDuringAFloodLosesNothingShownAndWritesNothingAfter) {
    QTest::mouseClick(check(1023), Qt::LeftButton);
    const QString file = path(QStringLiteral("recv.txt"));
    click(1059, file);
    ClearRightAfterAnAppend clearer(*dlg, *check(1059));
    QCoreApplication::instance()->installEventFilter(&clearer);
    // The flood comes in two halves, the second only after the clear: a
    // worker may read far ahead of what the window has shown, and without a
    // part that surely comes after the clear the file could hold the whole
    // flood without anything being wrong.
    const std::string bytes = floodBytes(kHexFlood, true);
    const std::size_t half = kHexFlood / 2;
    {
        Flood flood(tree.peerFd("ttyV0"), bytes.substr(0, half));
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount > 0; }, 60000));
        clearer.armed = true;
        ASSERT_TRUE(waitFor([&] { return !clearer.armed; }));
    }
    {
        Flood flood(tree.peerFd("ttyV0"), bytes.substr(half));
        ASSERT_TRUE(waitFor([&] { return dlg->m_nRecvCount == static_cast<int>(kHexFlood); }, 60000));
    }
    QCoreApplication::instance()->removeEventFilter(&clearer);
    ASSERT_FALSE(check(1059)->isChecked());
    // Hex display never empties the area: in the end it holds the whole flood.
    ASSERT_TRUE(waitFor([&] { return dlg->m_editRecv->textLength() == static_cast<qsizetype>(3 * kHexFlood); }));
    const QString shown = dlg->m_editRecv->toPlainText();
    ASSERT_LT(clearer.shownAtClear.size(), shown.size());
    const std::string got = fileText(file);
    // Nothing shown before the clear is missing, and nothing came after it.
    EXPECT_GE(got.size(), static_cast<std::size_t>(clearer.shownAtClear.size()));
    EXPECT_LT(got.size(), static_cast<std::size_t>(shown.size()));
    EXPECT_TRUE(QString::fromLatin1(got) == shown.left(static_cast<qsizetype>(got.size())))
        << "the file is not the start of what was shown";
}

}  // namespace
}  // namespace quillon::test
