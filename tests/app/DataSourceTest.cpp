// The data source box 1058: choosing and loading a file, the window title,
// and the send command's look at the file before each send.
#include "FileTestSupport.h"

namespace quillon::test {
namespace {

using DataSourceTest = FileTest;

const char* const kCannotOpen = "你所选择的文件无法打开";
const char* const kLarge = "你要打开的文件的数据量较大,发送区最多发送4K字节,超过部分将不会发送";
const char* const kChanged = "您打开的文件可能已经被其它软件修改，重新载入文件按确定，发送修改内容按取消，";

TEST_F(DataSourceTest, ACancelledDialogLeavesTheBoxClearAndNothingChanged) {
    dlg->m_editSend->setPlainText(QStringLiteral("kept"));
    click(1058);
    ASSERT_EQ(prompter.fileDialogs.size(), 1u);
    const RecordingPrompter::FileDialog& d = prompter.fileDialogs[0];
    EXPECT_EQ(d.kind, RecordingPrompter::Open);
    EXPECT_EQ(d.request.title, str("选择要发送的文件"));
    ASSERT_EQ(d.request.filters.size(), 2);
    EXPECT_EQ(d.request.filters[0].label, QStringLiteral("Text Files(*.txt)"));
    EXPECT_EQ(d.request.filters[0].patterns, QStringLiteral("*.txt"));
    // "All files" lists names without a dot too.
    EXPECT_EQ(d.request.filters[1].label, str("所有文件(*.*)"));
    EXPECT_EQ(d.request.filters[1].patterns, QStringLiteral("*"));
    EXPECT_TRUE(d.request.fileName.isEmpty());

    EXPECT_FALSE(check(1058)->isChecked());
    EXPECT_EQ(sendArea(), QStringLiteral("kept"));
    EXPECT_TRUE(dlg->m_strSendFile.isEmpty());
    EXPECT_EQ(title(), caption);
    EXPECT_TRUE(prompter.messages.empty());
}

struct LoadCase {
    const char* name;
    std::string bytes;
    QString shown;
    bool warns;
};

TEST_F(DataSourceTest, LoadingTakesAtMost4096BytesUpToTheFirstZeroByte) {
    const std::string full4096 = std::string(4095, 'a') + "b";
    const LoadCase cases[] = {
        {"exactly 4096 bytes", full4096, QString::fromLatin1(full4096), false},
        {"4097 bytes", full4096 + "c", QString::fromLatin1(full4096), true},
        {"a zero byte at position 5", std::string("abcd\0efg", 8), QStringLiteral("abcd"), false},
        {"code page 936 text with a line break", "\xD6\xD0\r\nA", str("中\nA"), false},
        {"an empty file", "", QString(), false},
        // A lone LF stays one byte, shown as its raw-byte character.
        {"4096 lone line feeds", std::string(4096, '\n'), QString(4096, QChar(0xF70A)), false},
        {"bytes code page 936 has no character for", "\xFF\x80\xD6", str("\uF7FF€\uF7D6"), false},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.messages.clear();
        const QString file = path(QStringLiteral("source.txt"));
        writeFile(file, c.bytes);
        if (check(1058)->isChecked()) click(1058);
        click(1058, file);
        EXPECT_TRUE(check(1058)->isChecked());
        EXPECT_EQ(dlg->m_strSendFile, file);
        EXPECT_EQ(sendArea(), c.shown);
        EXPECT_EQ(title(), caption);
        EXPECT_EQ(dlg->m_timeSendFile, lastWriteSeconds(file));
        if (c.warns) {
            ASSERT_EQ(prompter.messages.size(), 1u);
            EXPECT_EQ(prompter.messages[0].text, str(kLarge));
            EXPECT_EQ(prompter.messages[0].title, str("警告"));
            EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
        } else {
            EXPECT_TRUE(prompter.messages.empty());
        }
    }
}

TEST_F(DataSourceTest, TheFileIsReadAfterTheLargeFileWarningIsAnswered) {
    const QString file = path(QStringLiteral("large.txt"));
    writeFile(file, std::string(5000, 'a'));
    // Another program saves the file while the warning is open.
    prompter.whileShown = [&](const RecordingPrompter::Message& m) {
        if (m.text != str(kLarge)) return;
        writeFile(file, std::string(4000, 'b') + std::string(1000, 'c'));
        touchLater(file);
    };
    click(1058, file);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(sendArea(), QString(4000, u'b') + QString(96, u'c'));
    EXPECT_EQ(dlg->m_timeSendFile, lastWriteSeconds(file));
}

TEST_F(DataSourceTest, ALoadedFileGoesOutByteForByte) {
    // A Linux text file, lone CR, CR LF, and bytes code page 936 does not
    // decode: a lead byte before a non-trail, FF, a lead byte at the end.
    const std::string bytes = "AT\nOK\n\r\r\n\xD6 \xFF\xD6\xD0\x81";
    const QString file = path(QStringLiteral("linux.txt"));
    writeFile(file, bytes);
    click(1058, file);
    EXPECT_TRUE(prompter.messages.empty());
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(bytes.size()));
    ASSERT_TRUE(sendDone(1));
    EXPECT_EQ(received, bytes);
    EXPECT_EQ(sendCount(), str("发送：") + QString::number(bytes.size()));
}

TEST_F(DataSourceTest, LoadingInHexInputSwitchesToTextWithoutConverting) {
    dlg->m_editSend->setPlainText(QStringLiteral("41 "));
    dlg->m_editSend->SetHexMode(true);
    dlg->m_bHexSend = true;
    check(1029)->setChecked(true);
    const QString file = path(QStringLiteral("at.txt"));
    writeFile(file, "AT 0D\r\n\xD6\xD0");
    click(1058, file);
    EXPECT_EQ(sendArea(), str("AT 0D\n中"));
    EXPECT_FALSE(check(1029)->isChecked());
    EXPECT_FALSE(dlg->m_bHexSend);
    EXPECT_FALSE(dlg->m_editSend->m_bHexMode);
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(9));
    EXPECT_EQ(received, "AT 0D\r\n\xD6\xD0");
}

TEST_F(DataSourceTest, EditsWhileLoadedMarkTheTitle) {
    // Not loaded: editing changes nothing.
    dlg->m_editSend->setFocus();
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("x"));
    EXPECT_EQ(title(), caption);

    const QString file = path(QStringLiteral("source.txt"));
    writeFile(file, "AT");
    click(1058, file);
    ASSERT_EQ(title(), caption);
    dlg->m_editSend->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("1"));
    EXPECT_EQ(title(), marked());

    // Clearing the box restores the caption and keeps the edited text.
    click(1058);
    EXPECT_EQ(title(), caption);
    EXPECT_EQ(sendArea(), QStringLiteral("AT1"));
    EXPECT_TRUE(dlg->m_strSendFile.isEmpty());

    // Converting between text and hex input replaces the whole text: no mark.
    click(1058, file);
    dlg->m_editSend->ConvertToHex();
    dlg->m_editSend->ConvertToText();
    EXPECT_EQ(title(), caption);

    // The clear link's and the clear after sending's way of emptying the
    // area (select all, remove) marks it.
    QTextCursor cursor(dlg->m_editSend->document());
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    EXPECT_EQ(title(), marked());
}

TEST_F(DataSourceTest, ClearingAnEmptyAreaMarksTheTitle) {
    const QString file = path(QStringLiteral("empty.txt"));
    writeFile(file, "");
    click(1058, file);
    ASSERT_TRUE(sendArea().isEmpty());
    ASSERT_EQ(title(), caption);
    clickLink(1028);
    EXPECT_EQ(title(), marked());
}

TEST_F(DataSourceTest, ClearingAfterSendingMarksTheTitle) {
    const QString file = path(QStringLiteral("source.txt"));
    writeFile(file, "AT");
    click(1058, file);
    check(1049)->setChecked(true);
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(2));
    ASSERT_TRUE(waitFor([&] { return sendArea().isEmpty(); }));
    EXPECT_EQ(title(), marked());
    EXPECT_EQ(received, "AT");
}

TEST_F(DataSourceTest, AChangedFileIsOfferedAtEachSendUntilReloaded) {
    const QString file = path(QStringLiteral("source.txt"));
    writeFile(file, "one");
    click(1058, file);
    ASSERT_EQ(title(), caption);

    writeFile(file, "two");
    touchLater(file);
    // Cancel sends what the area holds, and the next send asks again.
    for (int send = 1; send <= 2; ++send) {
        prompter.answers.push_back(Prompter::AnswerCancel);
        ctrlEnter(dlg->m_editSend);
        ASSERT_EQ(prompter.messages.size(), static_cast<std::size_t>(send));
        EXPECT_EQ(prompter.messages.back().text, str(kChanged));
        EXPECT_EQ(prompter.messages.back().title, str("提示"));
        EXPECT_EQ(prompter.messages.back().buttons, Prompter::OkCancel);
        ASSERT_TRUE(deviceReceives(3 * static_cast<std::size_t>(send)));
        ASSERT_TRUE(sendDone(send));
    }
    EXPECT_EQ(received, "oneone");

    // OK reloads and sends the file's text; the title stays as it was.
    prompter.answers.push_back(Prompter::AnswerOk);
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(9));
    ASSERT_TRUE(sendDone(3));
    EXPECT_EQ(received, "oneonetwo");
    EXPECT_EQ(sendArea(), QStringLiteral("two"));
    EXPECT_EQ(title(), caption);
    EXPECT_EQ(prompter.messages.size(), 3u);

    // Unchanged since the reload: no question.
    ctrlEnter(dlg->m_editSend);
    ASSERT_TRUE(deviceReceives(12));
    ASSERT_TRUE(sendDone(4));
    EXPECT_EQ(prompter.messages.size(), 3u);

    // A reload that finds the file empty still sends the appended bytes.
    check(1033)->setChecked(true);
    dlg->m_dlgAddBytes.m_nAppendType = 0;
    writeFile(file, "");
    touchLater(file, 20);
    ctrlEnter(dlg->m_editSend);
    EXPECT_TRUE(sendArea().isEmpty());
    ASSERT_TRUE(deviceReceives(13));
    EXPECT_EQ(received, "oneonetwotwo\r");
}

TEST_F(DataSourceTest, AFileThatCannotBeOpenedClearsTheBoxAndSendsNothing) {
    // The dialog's choice is gone by the time it is read: the path is kept
    // for the next dialog.
    const QString file = path(QStringLiteral("source.txt"));
    click(1058, file);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str(kCannotOpen));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_FALSE(check(1058)->isChecked());
    EXPECT_EQ(dlg->m_strSendFile, file);
    click(1058);
    EXPECT_EQ(prompter.fileDialogs.back().request.fileName, file);

    // Deleted after loading: the send reports it and sends nothing; the path
    // and the title stay.
    writeFile(file, "AT");
    click(1058, file);
    QTest::keyClicks(dlg->m_editSend, QStringLiteral("!"));
    ASSERT_EQ(title(), marked());
    prompter.messages.clear();
    std::filesystem::remove(fsPath(file));
    ctrlEnter(dlg->m_editSend);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, str(kCannotOpen));
    EXPECT_EQ(prompter.messages[0].title, str("错误"));
    EXPECT_FALSE(check(1058)->isChecked());
    EXPECT_FALSE(dlg->m_bSendRequest);
    EXPECT_EQ(dlg->m_strSendFile, file);
    EXPECT_EQ(title(), marked());
    QTest::qWait(20);
    EXPECT_TRUE(tree.readFromPeer("ttyV0").empty());
}

}  // namespace
}  // namespace quillon::test
