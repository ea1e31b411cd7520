#include "AreaText.h"
#include "CHexEdit.h"
#include "EditCommands.h"
#include "StateNotation.h"
#include "WidgetTestSupport.h"
#include "text/HexText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyleHints>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>

namespace quillon {
namespace {

using test::q;
using test::RecordingPrompter;

const QString kPasteQuestion = QStringLiteral(
    "您复制的是16进制数据吗？\n\n\t粘贴16进制快捷键CTRL+H\n\t粘贴10进制快捷键CTRL+D");
const QString kForeignQuestion = QStringLiteral(
    "你要粘贴16进制数据中包含非16进制字符，这些字符在粘贴过程中将被忽略，真的要粘贴吗？");
const QString kLargeWarning = QStringLiteral(
    "你要粘贴的数据量较大,发送区最多发送4K字节,超过部分将不会发送");

class HexEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }

    HexEditTest() { edit.show(); }

    void setClipboard(const QString& text) { QGuiApplication::clipboard()->setText(text); }
    QString clipboard() const { return QGuiApplication::clipboard()->text(); }

    // Text and caret/selection as in StateNotation.h.
    void setState(const char16_t* picture)
    {
        const EditState st = test::parseState(QStringView(picture));
        edit.setPlainText(st.text);
        QTextCursor cursor = edit.textCursor();
        cursor.setPosition(st.start);
        cursor.setPosition(st.end, QTextCursor::KeepAnchor);
        edit.setTextCursor(cursor);
    }
    QString state() const
    {
        const QTextCursor cursor = edit.textCursor();
        return test::picture(EditState{edit.toPlainText(), cursor.selectionStart(), cursor.selectionEnd()});
    }

    void commit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&edit, &event);
    }

    RecordingPrompter prompter;
    CHexEdit edit;
};

TEST_F(HexEditTest, TypedKeysFollowTheHexRules)
{
    edit.SetHexMode(true);
    QTest::keyClicks(&edit, "41");
    EXPECT_EQ(state(), q(u"41|"));
    QTest::keyClicks(&edit, "4");
    EXPECT_EQ(state(), q(u"41 4|0"));
    QTest::keyClicks(&edit, "2g ");
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_EQ(state(), q(u"41 42|"));
    setState(u"4|1 42");
    QTest::keyClicks(&edit, "7");
    EXPECT_EQ(state(), q(u"47| 42"));
    setState(u"41| 42");
    QTest::keyClick(&edit, Qt::Key_7, Qt::KeypadModifier);
    EXPECT_EQ(state(), q(u"41 7|2"));
}

TEST_F(HexEditTest, DigitsTypedOverASelectionReplaceWholeBytes)
{
    edit.SetHexMode(true);
    setState(u"4[1 4]2 43");
    QTest::keyClicks(&edit, "7");
    EXPECT_EQ(state(), q(u"7|0 43"));
    // One edit: undo brings the selected bytes back.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), q(u"41 42 43"));
    setState(u"41 [42 43]");
    QTest::keyClicks(&edit, "e8");
    EXPECT_EQ(state(), q(u"41 E8|"));
}

TEST_F(HexEditTest, TextInputIsThePlainEditor)
{
    QTest::keyClicks(&edit, "Gg 4");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.toPlainText(), q(u"Gg "));
}

TEST_F(HexEditTest, BackspaceAndDeleteKeysInHexInput)
{
    edit.SetHexMode(true);
    setState(u"41 42|");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(state(), q(u"41|"));
    setState(u"41| 42");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(state(), q(u"|42"));
    setState(u"41 4|2 43");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(state(), q(u"41 40| 43"));
    setState(u"4[1 4]2 43");
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(state(), q(u"|43"));
    // One edit each: undo brings the text back.
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), q(u"41 42 43"));
}

TEST_F(HexEditTest, CutTakesWholeTriplets)
{
    edit.SetHexMode(true);
    setClipboard(q(u"unchanged"));
    setState(u"41 4|2");   // nothing selected: the caret's triplet goes
    QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), q(u"41 "));
    EXPECT_EQ(clipboard(), q(u"42"));
    setState(u"4[1 4]2 43");
    edit.OnCommand(EditCommand::Cut);
    EXPECT_EQ(edit.toPlainText(), q(u"43"));
    EXPECT_EQ(clipboard(), q(u"41 42 "));
}

TEST_F(HexEditTest, InputMethodCharactersAreTypedCharacters)
{
    edit.SetHexMode(true);
    commit(q(u"中"));
    EXPECT_EQ(edit.toPlainText(), QString());
    commit(q(u"4a"));
    EXPECT_EQ(state(), q(u"4A|"));
    edit.SetHexMode(false);
    edit.setTextLimit(6);   // bytes: 2 + 2 + 2
    commit(q(u"中文字"));
    EXPECT_EQ(edit.toPlainText(), q(u"4A中文"));
}

TEST_F(HexEditTest, ConversionsGoThroughCodePage936)
{
    edit.setPlainText(q(u"中A\nB"));
    edit.ConvertToHex();
    EXPECT_TRUE(edit.m_bHexMode);
    EXPECT_EQ(edit.toPlainText(), q(u"D6 D0 41 0D 0A 42 "));
    edit.ConvertToText();
    EXPECT_FALSE(edit.m_bHexMode);
    EXPECT_EQ(edit.toPlainText(), q(u"中A\nB"));

    edit.setPlainText(q(u"41 00 42"));
    edit.ConvertToText();
    EXPECT_EQ(edit.toPlainText(), q(u"A"));

    edit.setPlainText(QString(2000, u'x'));
    edit.ConvertToHex();
    EXPECT_EQ(edit.toPlainText().size(), 4095);
    edit.ConvertToText();
    EXPECT_EQ(edit.toPlainText(), QString(1365, u'x'));

    edit.SetHexMode(true);
    EXPECT_TRUE(edit.m_bHexMode);
    EXPECT_EQ(edit.toPlainText(), QString(1365, u'x'));   // the text is not touched
}

// Both round trips through the editor itself, which keeps line breaks its
// own way: random zero-free byte strings of up to 1365 bytes, with line ends,
// lead bytes and undecodable bytes drawn often.
TEST_F(HexEditTest, HexRoundTripsGiveBackEveryByte)
{
    std::mt19937 rng(936);
    std::uniform_int_distribution<int> length(0, 1365);
    std::uniform_int_distribution<int> any(1, 255);
    const char often[] = {'\r', '\n', '\xFF', '\x80', '\xD6', '\xD0', 'A'};
    std::uniform_int_distribution<int> pick(0, 2 * int(sizeof often) - 1);
    for (int i = 0; i < 200; ++i) {
        std::string bytes(std::size_t(length(rng)), ' ');
        for (char& b : bytes) {
            const int k = pick(rng);
            b = k < int(sizeof often) ? often[k] : char(any(rng));
        }
        const QString hex = QString::fromLatin1(toHexText(bytes));
        // Bytes as hex text, to text input: the text goes out as the bytes.
        edit.SetHexMode(true);
        edit.setPlainText(hex);
        edit.ConvertToText();
        const QString text = edit.toPlainText();
        ASSERT_EQ(areaTextToCp936(text), bytes) << "iteration " << i;
        ASSERT_EQ(areaTextBytes(text), bytes.size()) << "iteration " << i;
        // That text to hex input and back.
        edit.ConvertToHex();
        ASSERT_EQ(edit.toPlainText(), hex) << "iteration " << i;
        edit.ConvertToText();
        ASSERT_EQ(edit.toPlainText(), text) << "iteration " << i;
    }
}

// Hex input cleared: lone line ends and bytes code page 936 does not decode
// go out as they were typed in hex, and come back as the same hex text.
TEST_F(HexEditTest, ClearingHexInputKeepsLoneLineEndsAndUndecodableBytes)
{
    const struct {
        const char16_t* hex;
        std::string bytes;
    } cases[] = {
        {u"41 0A 42 ", "A\nB"},
        {u"41 0D 42 ", "A\rB"},
        {u"41 0D 0A 42 ", "A\r\nB"},
        {u"FF 41 ", "\xFF" "A"},
        {u"80 ", "\x80"},
        {u"41 D6 ", "A\xD6"},
        {u"D6 20 D6 D0 ", "\xD6 \xD6\xD0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.hex).toStdString());
        edit.SetHexMode(true);
        edit.setPlainText(q(c.hex));
        edit.ConvertToText();
        EXPECT_EQ(areaTextToCp936(edit.toPlainText()), c.bytes);
        edit.ConvertToHex();
        EXPECT_EQ(edit.toPlainText(), q(c.hex));
    }
}

// A raw byte is one character: typing and deleting around it, and copying
// it inside the area, keep it the byte it is.
TEST_F(HexEditTest, RawBytesStayThroughEditingAndCopying)
{
    edit.SetHexMode(true);
    edit.setPlainText(q(u"0A FF D6 "));
    edit.ConvertToText();
    const QString raw = edit.toPlainText();
    ASSERT_EQ(raw.size(), 3);
    edit.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&edit, "x");
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "y");
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Return);
    EXPECT_EQ(areaTextToCp936(edit.toPlainText()), "x\n\xFF\xD6\r\n");

    edit.selectAll();
    edit.copy();
    edit.moveCursor(QTextCursor::End);
    edit.PasteDec();   // text input: the editor's own paste
    EXPECT_EQ(areaTextToCp936(edit.toPlainText()), "x\n\xFF\xD6\r\nx\n\xFF\xD6\r\n");
    EXPECT_TRUE(prompter.messages.empty());

    // Copied in text input, pasted as text in hex input: the bytes' digits.
    edit.ConvertToHex();
    edit.setPlainText(QString());
    edit.PasteDec();
    EXPECT_EQ(edit.toPlainText(), q(u"78 0A FF D6 0D 0A"));
}

// The caret beside a raw-byte box stays in sight: the box painted over the
// character cell must not cover the caret at the cell's left edge. Each row
// puts the caret somewhere on the first line and compares the pixels of its
// column with the same area shown while the caret stands at the end of the
// second line instead: the caret's column changes over the line's height.
TEST_F(HexEditTest, TheCaretBesideARawByteBoxIsShown)
{
    const struct {
        const char* what;
        const char16_t* shown;   // the caret's place, as in StateNotation.h
    } rows[] = {
        {"before a box after text", u"a|\uF701b\nxxxxxxxx"},
        {"before a box at the line's start", u"|\uF701b\nxxxxxxxx"},
        {"between two boxes", u"a\uF701|\uF7FFb\nxxxxxxxx"},
        {"after a box", u"a\uF701|b\nxxxxxxxx"},
        {"beside plain text, for comparison", u"a|bc\nxxxxxxxx"},
    };
    // A caret that does not blink is shown in every picture.
    struct SteadyCaret {
        const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
        SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(0); }
        ~SteadyCaret() { QGuiApplication::styleHints()->setCursorFlashTime(flashTime); }
    } steady;
    edit.clearFocus();
    edit.activateWindow();
    edit.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    ASSERT_TRUE(edit.hasFocus());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        setState(row.shown);
        const QRect caret = edit.cursorRect();
        const QImage with = edit.viewport()->grab().toImage();
        edit.moveCursor(QTextCursor::End);
        const QImage without = edit.viewport()->grab().toImage();
        ASSERT_EQ(with.size(), without.size());
        ASSERT_GT(caret.height(), 4);
        // The column of the caret's rectangle that changed most.
        int changed = 0;
        for (int x = caret.left(); x <= caret.right(); ++x) {
            int inColumn = 0;
            for (int y = caret.top(); y <= caret.bottom(); ++y)
                inColumn += with.pixel(x, y) != without.pixel(x, y);
            changed = std::max(changed, inColumn);
        }
        EXPECT_GE(changed, caret.height() - 1) << "of " << caret.height() << " rows at x " << caret.left();
    }
}

// The change notification marks the window title while a data source is
// loaded: every edit raises it, a whole-text replacement does not.
TEST_F(HexEditTest, ChangeNotificationComesFromEditsNotFromWholeTextReplacement)
{
    struct Row {
        const char* name;
        bool hexMode;
        const char16_t* before;
        std::function<void(CHexEdit&)> act;
        bool notifies;
    };
    const auto selectAllAndRemove = [](CHexEdit& e) {
        // How the clear link and the clear after sending empty the area.
        QTextCursor cursor(e.document());
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    };
    const Row rows[] = {
        {"typing", false, u"ab|", [](CHexEdit& e) { QTest::keyClicks(&e, "c"); }, true},
        {"typing in hex input", true, u"41|", [](CHexEdit& e) { QTest::keyClicks(&e, "4"); }, true},
        {"backspace", false, u"ab|", [](CHexEdit& e) { QTest::keyClick(&e, Qt::Key_Backspace); }, true},
        {"delete in hex input", true, u"4|1 42", [](CHexEdit& e) { QTest::keyClick(&e, Qt::Key_Delete); }, true},
        {"cut", false, u"[ab]", [](CHexEdit& e) { e.OnCommand(EditCommand::Cut); }, true},
        {"delete command", false, u"[ab]", [](CHexEdit& e) { e.OnCommand(EditCommand::Clear); }, true},
        {"paste as text", false, u"|", [](CHexEdit& e) { e.PasteDec(); }, true},
        {"undo", false, u"ab|", [](CHexEdit& e) { QTest::keyClicks(&e, "c"); e.undo(); }, true},
        {"select all and remove", false, u"a|b", selectAllAndRemove, true},
        {"select all and remove in hex input", true, u"41| 42", selectAllAndRemove, true},
        {"replacing the whole text", false, u"ab|", [](CHexEdit& e) { e.ReplaceText(q(u"loaded")); }, false},
        {"converting to hex", false, u"ab|", [](CHexEdit& e) { e.ConvertToHex(); }, false},
        {"converting to text", true, u"41 42|", [](CHexEdit& e) { e.ConvertToText(); }, false},
        {"switching the mode only", false, u"ab|", [](CHexEdit& e) { e.SetHexMode(true); }, false},
    };
    setClipboard(q(u"xy"));
    for (const Row& row : rows) {
        edit.SetHexMode(row.hexMode);
        setState(row.before);
        int notified = 0;
        const QMetaObject::Connection c = QObject::connect(&edit, &CHexEdit::changed, [&] { ++notified; });
        row.act(edit);
        QObject::disconnect(c);
        EXPECT_EQ(notified > 0, row.notifies) << row.name;
    }
}

TEST_F(HexEditTest, EveryPasteAsksHexOrNot)
{
    setClipboard(q(u"41 42"));
    prompter.answers = {Prompter::AnswerNo, Prompter::AnswerYes, Prompter::AnswerNo};
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);   // No: as text
    EXPECT_EQ(edit.toPlainText(), q(u"41 42"));
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);   // Yes: as hex digits
    EXPECT_EQ(edit.toPlainText(), q(u"41 42AB"));
    edit.OnCommand(EditCommand::Paste);
    EXPECT_EQ(edit.toPlainText(), q(u"41 42AB41 42"));
    ASSERT_EQ(prompter.messages.size(), 3u);
    for (const auto& box : prompter.messages) {
        EXPECT_EQ(box.text, kPasteQuestion);
        EXPECT_EQ(box.title, q(u"请选择"));
        EXPECT_EQ(box.buttons, Prompter::YesNo);
    }
}

TEST_F(HexEditTest, PastesInHexInput)
{
    edit.SetHexMode(true);
    setClipboard(q(u"AB"));
    edit.PasteDec();
    EXPECT_EQ(edit.toPlainText(), q(u"41 42"));
    edit.clear();
    setClipboard(q(u"4a 4B"));
    edit.PasteHex();
    EXPECT_EQ(edit.toPlainText(), q(u"4A 4B"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(HexEditTest, NonHexCharactersAskFirst)
{
    edit.SetHexMode(true);
    setClipboard(q(u"4G"));
    prompter.answers = {Prompter::AnswerCancel};
    edit.PasteHex();
    EXPECT_EQ(edit.toPlainText(), QString());
    edit.PasteHex();   // OK
    EXPECT_EQ(edit.toPlainText(), q(u"40"));
    ASSERT_EQ(prompter.messages.size(), 2u);
    EXPECT_EQ(prompter.messages[0].text, kForeignQuestion);
    EXPECT_EQ(prompter.messages[0].title, q(u"警告"));
    EXPECT_EQ(prompter.messages[0].buttons, Prompter::OkCancel);
}

TEST_F(HexEditTest, HexPasteInTextInputInsertsTheBytes)
{
    setState(u"x|y");
    setClipboard(q(u"41 42"));
    edit.PasteHex();
    EXPECT_EQ(state(), q(u"xAB|y"));
    setClipboard(q(u"414"));
    edit.PasteHex();
    EXPECT_EQ(state(), q(u"xABA|y"));
    setClipboard(q(u"D6D0"));
    edit.PasteHex();
    EXPECT_EQ(state(), q(u"xABA中|y"));
    setClipboard(q(u"08 08 0D 0A 0A FF"));   // Backspace twice, two line breaks, a raw byte
    edit.PasteHex();
    EXPECT_EQ(state(), q(u"xAB\n\n\uF7FF|y"));
}

struct FourK {
    bool hexPaste;
    int areaLength;
    int clipBytes;
    bool warns;
};

class FourKWarning : public HexEditTest, public ::testing::WithParamInterface<FourK> {};

TEST_P(FourKWarning, OnlyWarnsAndPastesWhatTheAreaAdmits)
{
    const FourK c = GetParam();
    edit.SetHexMode(true);
    edit.setTextLimit(4096);
    edit.setPlainText(q(u"41 ").repeated(1400).left(c.areaLength));
    edit.moveCursor(QTextCursor::End);
    setClipboard(c.hexPaste ? QString(c.clipBytes, u'5') : QString(c.clipBytes, u'A'));
    if (c.hexPaste)
        edit.PasteHex();
    else
        edit.PasteDec();
    ASSERT_EQ(prompter.messages.size(), c.warns ? 1u : 0u);
    if (c.warns) {
        EXPECT_EQ(prompter.messages[0].text, kLargeWarning);
        EXPECT_EQ(prompter.messages[0].title, q(u"警告"));
        EXPECT_EQ(prompter.messages[0].buttons, Prompter::Ok);
    }
    EXPECT_GT(edit.toPlainText().size(), c.areaLength);
    EXPECT_LE(edit.toPlainText().size(), 4096);
}

INSTANTIATE_TEST_SUITE_P(Table, FourKWarning, ::testing::Values(
    FourK{false, 3895, 200, false},   // 3895 + 201 = 4096
    FourK{false, 4000, 200, true},    // 4000 + 201
    FourK{true, 3996, 200, false},    // 3996 + 100
    FourK{true, 4000, 200, true}));   // 4000 + 100

TEST_F(HexEditTest, HotKeyPastesLandInTheTripletsWhileControlIsHeld)
{
    edit.SetHexMode(true);
    setClipboard(q(u"41424344"));
    QTest::keyPress(&edit, Qt::Key_Control, Qt::ControlModifier);
    edit.OnHotKey(CHexEdit::kHotKeyPasteHex);
    EXPECT_EQ(edit.toPlainText(), q(u"41 42 43 44"));
    setClipboard(q(u"AB"));
    edit.OnHotKey(CHexEdit::kHotKeyPasteDec);
    QTest::keyRelease(&edit, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(edit.toPlainText(), q(u"41 42 43 44 41 42"));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(HexEditTest, DeleteCommandDeletesTheSelection)
{
    edit.SetHexMode(true);
    setState(u"4[1 4]2 43");
    EXPECT_TRUE(edit.OnCommand(EditCommand::Clear));
    EXPECT_EQ(edit.toPlainText(), q(u"43"));
    edit.SetHexMode(false);
    setState(u"h[el]lo");
    edit.OnCommand(EditCommand::Clear);
    EXPECT_EQ(state(), q(u"h|lo"));
    EXPECT_FALSE(edit.OnCommand(12345));
}

TEST_F(HexEditTest, TextLimitStopsTypingAndPasting)
{
    edit.setTextLimit(5);
    QTest::keyClicks(&edit, "123456");
    EXPECT_EQ(edit.toPlainText(), q(u"12345"));
    edit.selectAll();
    QTest::keyClicks(&edit, "ab");
    EXPECT_EQ(edit.toPlainText(), q(u"ab"));
    setClipboard(q(u"cdefgh"));
    edit.PasteDec();
    EXPECT_EQ(edit.toPlainText(), q(u"abcde"));
    edit.SetHexMode(true);
    edit.setPlainText(q(u"41 42"));
    edit.moveCursor(QTextCursor::End);
    QTest::keyClicks(&edit, "4");   // a new byte needs 3 more characters
    EXPECT_EQ(edit.toPlainText(), q(u"41 42"));
    edit.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&edit, "7");   // overwriting needs none
    EXPECT_EQ(edit.toPlainText(), q(u"71 42"));
}

// The limit counts code page 936 bytes as they go out, whichever way text
// comes into the area in text input.
enum class Input { Key, Commit, Paste, HexPaste, CtrlTab };

struct LimitCase {
    const char* name;
    int limit;
    const char16_t* before;
    Input input;
    const char16_t* text;
    const char16_t* after;
};

std::ostream& operator<<(std::ostream& os, const LimitCase& c) { return os << c.name; }

class ByteLimit : public HexEditTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ByteLimit, CountsWhatGoesOut)
{
    const LimitCase& c = GetParam();
    edit.setTextLimit(c.limit);
    setState(c.before);
    const QString text = q(c.text);
    switch (c.input) {
    case Input::Key:   // one key per character, as an input method without composing gives them
        for (QChar ch : text) {
            const bool lineBreak = ch == u'\n';
            QKeyEvent key(QEvent::KeyPress, lineBreak ? Qt::Key_Return : 0, Qt::NoModifier,
                          lineBreak ? QStringLiteral("\r") : QString(ch));
            QApplication::sendEvent(&edit, &key);
        }
        break;
    case Input::Commit:
        commit(text);
        break;
    case Input::Paste:
        setClipboard(text);
        edit.PasteDec();
        break;
    case Input::HexPaste:
        setClipboard(text);
        edit.PasteHex();
        break;
    case Input::CtrlTab:
        QTest::keyClick(&edit, Qt::Key_Tab, Qt::ControlModifier);
        break;
    }
    EXPECT_EQ(state(), q(c.after));
    EXPECT_LE(areaTextToCp936(edit.toPlainText()).size(), std::size_t(c.limit));
}

INSTANTIATE_TEST_SUITE_P(Table, ByteLimit, ::testing::Values(
    LimitCase{"DoubleByteKeyNeedsTwoBytes", 5, u"abcd|", Input::Key, u"中", u"abcd|"},
    LimitCase{"DoubleByteKeyFits", 6, u"abcd|", Input::Key, u"中", u"abcd中|"},
    LimitCase{"LineBreakKeyNeedsTwoBytes", 5, u"abcd|", Input::Key, u"\n", u"abcd|"},
    LimitCase{"LineBreakKeyFits", 6, u"abcd|", Input::Key, u"\n", u"abcd\n|"},
    LimitCase{"KeysOverASelectionFreeItsBytes", 4, u"a[中]b", Input::Key, u"xyz", u"axy|b"},
    LimitCase{"CommitCutAtAWholeCharacter", 5, u"a|", Input::Commit, u"中文字", u"a中文|"},
    LimitCase{"PasteCutAtAWholeCharacter", 4, u"a|", Input::Paste, u"中文", u"a中|"},
    LimitCase{"PastedLineBreakTakesTwoBytes", 4, u"a|", Input::Paste, u"b\r\ncd", u"ab\n|"},
    LimitCase{"PastedFrameMarkIsALineBreak", 3, u"a|", Input::Paste, u"\uFDD0b", u"a\n|"},
    LimitCase{"HexPasteCutAtAWholeCharacter", 5, u"a|", Input::HexPaste, u"D6D0 D6D0 D6D0", u"a中中|"},
    LimitCase{"HexPastedRawBytesTakeOneEach", 3, u"a|", Input::HexPaste, u"FF 01 02", u"a\uF7FF\uF701|"},
    LimitCase{"HexPastedLineBreakTakesTwoBytes", 4, u"a|", Input::HexPaste, u"0D 0A 42 43", u"a\nB|"},
    LimitCase{"KeyBesideRawBytes", 3, u"\uF7FF\uF70A|", Input::Key, u"b", u"\uF7FF\uF70Ab|"},
    LimitCase{"CtrlTabTypesATab", 2, u"a|", Input::CtrlTab, u"", u"a\t|"},
    LimitCase{"CtrlTabAtTheLimit", 1, u"a|", Input::CtrlTab, u"", u"a|"}));

struct MenuItem {
    QString text;
    int command;
    bool enabled;
};

std::vector<MenuItem> itemsOf(QMenu* menu)
{
    std::vector<MenuItem> items;
    for (QAction* action : menu->actions())
        items.push_back(MenuItem{action->isSeparator() ? QStringLiteral("-") : action->text(),
                                 action->data().toInt(), action->isEnabled()});
    return items;
}

TEST_F(HexEditTest, MenuOverAnEmptyReadOnlyAreaIsAllGreyed)
{
    setClipboard(q(u"something"));
    edit.setReadOnly(true);
    const std::unique_ptr<QMenu> menu(edit.createContextMenu());
    const std::vector<MenuItem> items = itemsOf(menu.get());
    const std::vector<std::pair<QString, int>> expected = {
        {q(u"取消(&U)"), 199}, {q(u"-"), 0}, {q(u"剪切(&T)"), 768}, {q(u"复制(&C)"), 769},
        {q(u"粘贴HEX(CTRL+H)"), 29698}, {q(u"粘贴DEC(CTRL+D)"), 29697}, {q(u"-"), 0},
        {q(u"全选(&A)"), 29696}, {q(u"粘贴(&P)"), 770}, {q(u"删除(&D)"), 771}};
    ASSERT_EQ(items.size(), expected.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i].first) << i;
        EXPECT_EQ(items[i].command, expected[i].second) << i;
        if (items[i].text != q(u"-")) {
            EXPECT_FALSE(items[i].enabled) << i;
        }
    }
}

TEST_F(HexEditTest, MenuGreyingFollowsTheState)
{
    auto enabled = [this] {
        const std::unique_ptr<QMenu> menu(edit.createContextMenu());
        std::map<int, bool> map;
        for (const MenuItem& item : itemsOf(menu.get()))
            if (item.command)
                map[item.command] = item.enabled;
        return map;
    };
    setClipboard(QString());
    QTest::keyClicks(&edit, "hello");   // undo available, caret at the end
    auto m = enabled();
    EXPECT_TRUE(m[EditCommand::Undo]);
    EXPECT_FALSE(m[EditCommand::Cut]);
    EXPECT_FALSE(m[EditCommand::Copy]);
    EXPECT_FALSE(m[EditCommand::Clear]);
    EXPECT_FALSE(m[EditCommand::Paste]);
    EXPECT_FALSE(m[EditCommand::PasteHex]);
    EXPECT_FALSE(m[EditCommand::PasteDec]);
    EXPECT_TRUE(m[EditCommand::SelectAll]);

    setClipboard(q(u"x"));
    edit.selectAll();
    m = enabled();
    EXPECT_TRUE(m[EditCommand::Cut]);
    EXPECT_TRUE(m[EditCommand::Copy]);
    EXPECT_TRUE(m[EditCommand::Clear]);
    EXPECT_TRUE(m[EditCommand::Paste]);
    EXPECT_TRUE(m[EditCommand::PasteHex]);
    EXPECT_TRUE(m[EditCommand::PasteDec]);
    EXPECT_FALSE(m[EditCommand::SelectAll]);   // already all selected

    edit.setReadOnly(true);
    m = enabled();
    EXPECT_FALSE(m[EditCommand::Undo]);
    EXPECT_FALSE(m[EditCommand::Cut]);
    EXPECT_TRUE(m[EditCommand::Copy]);
    EXPECT_FALSE(m[EditCommand::Paste]);
    EXPECT_FALSE(m[EditCommand::Clear]);
}

} // namespace
} // namespace quillon
