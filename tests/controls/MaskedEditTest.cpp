#include "CMaskedEdit.h"
#include "WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>

namespace quillon {
namespace {

class MaskedEditTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { test::ensureApplication(); }

    MaskedEditTest()
    {
        field.SetValidChars(QStringLiteral("0123456789"));
        field.show();
    }

    CMaskedEdit field;
};

TEST_F(MaskedEditTest, OnlyCharactersOfTheSetAreTyped)
{
    QTest::keyClicks(&field, "5a -7");
    EXPECT_EQ(field.text(), QStringLiteral("57"));
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), QStringLiteral("5"));
}

TEST_F(MaskedEditTest, AnEmptySetAdmitsOnlyBackspace)
{
    CMaskedEdit empty;
    QTest::keyClicks(&empty, "12ab");
    EXPECT_EQ(empty.text(), QString());
    empty.setText(QStringLiteral("12"));
    QTest::keyClick(&empty, Qt::Key_Backspace);
    EXPECT_EQ(empty.text(), QStringLiteral("1"));
}

TEST_F(MaskedEditTest, ControlShortcutsThatArriveAsCharactersDoNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("99"));
    QTest::keyClicks(&field, "123");
    field.selectAll();
    // As a keyboard delivers them: Control+C carries the character 0x03.
    for (Qt::Key key : {Qt::Key_C, Qt::Key_X, Qt::Key_V, Qt::Key_Z})
        QTest::sendKeyEvent(QTest::Click, &field, key, QChar(char16_t(key - Qt::Key_A + 1)), Qt::ControlModifier);
    EXPECT_EQ(field.text(), QStringLiteral("123"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("99"));
}

TEST_F(MaskedEditTest, DeleteKeyStillDeletes)
{
    field.setText(QStringLiteral("123"));
    field.setCursorPosition(0);
    QTest::keyClick(&field, Qt::Key_Delete);
    EXPECT_EQ(field.text(), QStringLiteral("23"));
}

TEST_F(MaskedEditTest, PastingIsNotFilteredButKeepsTheLengthLimit)
{
    field.setMaxLength(3);
    field.setText(QStringLiteral("1"));
    QGuiApplication::clipboard()->setText(QStringLiteral("abcd"));
    field.paste();   // what the context menu's paste does
    EXPECT_EQ(field.text(), QStringLiteral("1ab"));
}

TEST_F(MaskedEditTest, ChangingTheSetKeepsTheText)
{
    field.setText(QStringLiteral("abc"));
    field.SetValidChars(QStringLiteral("0"));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));
    QTest::keyClicks(&field, "105");
    EXPECT_EQ(field.text(), QStringLiteral("abc0"));
}

TEST_F(MaskedEditTest, InputMethodCharactersAreFilteredToo)
{
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("1中2"));
    QApplication::sendEvent(&field, &event);
    EXPECT_EQ(field.text(), QStringLiteral("12"));
}

} // namespace
} // namespace quillon
