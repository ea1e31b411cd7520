// The append-bytes dialog as the user meets it: opened by ticking 1033 of the
// main window, driven inside its modal run, closed by OK, Escape or the close
// box, and opened again.
#include "AppendBytesDriver.h"
#include "ByteFieldCases.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "MainWindowTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

namespace quillon::test {
namespace {

class AppendBytesDialogTest : public MainWindowTest {
protected:
    void SetUp() override {
        tree.addPty("ttyV0");
        create();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }

    CAddBytes& addBytes() const { return dlg->m_dlgAddBytes; }
    // The controls of the custom byte.
    static std::vector<QWidget*> customByteGroup(const CAddBytes& d) {
        return {d.GetDlgItem(1016), d.GetDlgItem(1044), d.GetDlgItem(1046), d.GetDlgItem(1047), d.GetDlgItem(1048)};
    }
    // The checksum's label and list, in the custom byte's row.
    static std::vector<QWidget*> checksumGroup(const CAddBytes& d) { return {d.GetDlgItem(1091), d.GetDlgItem(1092)}; }
    static QString text(const CAddBytes& d, int id) { return qobject_cast<QLineEdit*>(d.GetDlgItem(id))->text(); }
};

TEST_F(AppendBytesDialogTest, FirstOpeningShowsTheTemplateWithCrChosen) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("130"));
        EXPECT_EQ(d.windowTitle(), str("附加位设置"));
        EXPECT_EQ(d.parentWidget(), dlg.get());
        EXPECT_LE((d.frameGeometry().center() - dlg->frameGeometry().center()).manhattanLength(), 2);
        EXPECT_EQ(QApplication::activeModalWidget(), &d);

        // Every row of the template, at its place, with its text.
        const DialogTemplate& t = dialogTemplate130();
        const DialogUnits du = DialogUnits::fromFont(d.font());
        EXPECT_EQ(d.size(), QSize(du.toPixelsX(t.w), du.toPixelsY(t.h)));
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        for (const ControlTemplate& c : t.controls) {
            if (c.id == -1) continue;
            QWidget* w = d.GetDlgItem(c.id);
            ASSERT_NE(w, nullptr) << c.id;
            EXPECT_EQ(w->geometry().topLeft(), du.toPixels(c.x, c.y, c.w, c.h).topLeft()) << c.id;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                EXPECT_EQ(label->text(), str(c.text)) << c.id;
            }
        }
        auto* label = d.findChild<QLabel*>(QStringLiteral("-1"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), str("附加字节类型设置"));
        auto* ok = qobject_cast<QPushButton*>(d.GetDlgItem(1));
        EXPECT_EQ(ok->text(), str("确定"));
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->nextInFocusChain(), d.GetDlgItem(1043));

        QStringList items;
        for (int i = 0; i < d.m_cbAppendType->count(); ++i) items << d.m_cbAppendType->itemText(i);
        EXPECT_EQ(items, (QStringList{str("CR(回车符)"), str("LF(换行符)"), str("CRLF"), str("任意单字节"),
                                      str("CRC校验")}));
        EXPECT_EQ(d.m_cbAppendType->currentIndex(), 0);
        for (QWidget* w : customByteGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        for (QWidget* w : checksumGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(text(d, 1016), QStringLiteral("001"));
        EXPECT_EQ(text(d, 1044), QStringLiteral("01"));
        EXPECT_FALSE(d.GetDlgItem(1044)->isEnabled());
        EXPECT_EQ(d.m_editAppendDec->maxLength(), 3);
        EXPECT_EQ(d.m_editAppendDec->validChars(), QStringLiteral("0123456789"));
        EXPECT_EQ(d.m_editAppendHex->maxLength(), 2);
        EXPECT_EQ(d.m_editAppendHex->validChars(), QStringLiteral("0123456789abcdefABCDEF"));
        clickOk(d);
    }));
    EXPECT_TRUE(check(1033)->isChecked());
    EXPECT_EQ(addBytes().m_nAppendType, 0);
    EXPECT_EQ(addBytes().m_byAppendByte, 1);
    EXPECT_TRUE(prompter.messages.empty());
    // The window goes with the closing; the settings stay with the object.
    EXPECT_EQ(addBytes().GetDlgItem(1016), nullptr);
}

TEST_F(AppendBytesDialogTest, TheCustomByteFollowsTheByteFieldRule) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, 3);
        for (QWidget* w : customByteGroup(d)) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        for (const ByteFieldCase& c : kByteFieldCases) {
            typeAppendDec(d, c.typed);
            EXPECT_EQ(text(d, 1016), QString::fromLatin1(c.decimal)) << c;
            EXPECT_EQ(text(d, 1044), QString::fromLatin1(c.hex)) << c;
            EXPECT_EQ(d.m_byAppendByte, c.value) << c;
        }
        // Letters do not enter; the field keeps its last value.
        typeAppendDec(d, "1x2");
        EXPECT_EQ(text(d, 1016), QStringLiteral("12"));
        EXPECT_EQ(text(d, 1044), QStringLiteral("0C"));
        clickOk(d);
    }));
    EXPECT_EQ(addBytes().m_nAppendType, 3);
    EXPECT_EQ(addBytes().m_byAppendByte, 12);
}

// Pasted text passes the typing filter; the field still admits digits only,
// as the address field 1040 of the main window does.
TEST_F(AppendBytesDialogTest, PastedNonDigitsDoNotEnterTheCustomByte) {
    auto* address = qobject_cast<QLineEdit*>(dlg->GetDlgItem(1040));
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, 3);
        typeAppendDec(d, "10");
        for (QLineEdit* field : {static_cast<QLineEdit*>(d.m_editAppendDec), address}) {
            SCOPED_TRACE(field->objectName().toStdString());
            const QString before = field->text();
            QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
            field->selectAll();
            field->paste();
            EXPECT_EQ(field->text(), before);
            QGuiApplication::clipboard()->setText(QStringLiteral("7"));
            field->selectAll();
            field->paste();
            EXPECT_EQ(field->text(), QStringLiteral("7"));
        }
        EXPECT_EQ(text(d, 1044), QStringLiteral("07"));
        clickOk(d);
    }));
    EXPECT_EQ(addBytes().m_byAppendByte, 7);
    EXPECT_EQ(dlg->m_byAddress, 7);
}

TEST_F(AppendBytesDialogTest, ReopeningShowsTheChosenCustomByte) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, 3);
        typeAppendDec(d, "10");
        d.move(0, 0);
        // Enter presses the default button.
        QTest::keyClick(d.m_editAppendDec, Qt::Key_Return);
    }));
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        EXPECT_EQ(d.m_cbAppendType->currentText(), str("任意单字节"));
        EXPECT_LE((d.frameGeometry().center() - dlg->frameGeometry().center()).manhattanLength(), 2);
        for (QWidget* w : customByteGroup(d)) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(text(d, 1016), QStringLiteral("010"));
        EXPECT_EQ(text(d, 1044), QStringLiteral("0A"));
        // Choosing another kind hides the group again.
        chooseAppendKind(d, 2);
        for (QWidget* w : customByteGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        clickOk(d);
    }));
    EXPECT_EQ(addBytes().m_nAppendType, 2);
    EXPECT_EQ(addBytes().m_byAppendByte, 10);
}

TEST_F(AppendBytesDialogTest, EscapeAndTheCloseBoxKeepWhatWasChosen) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, 1);
        EXPECT_TRUE(d.close());  // the close box
    }));
    EXPECT_EQ(addBytes().m_nAppendType, 1);
    EXPECT_TRUE(check(1033)->isChecked());

    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        EXPECT_EQ(d.m_cbAppendType->currentText(), str("LF(换行符)"));
        chooseAppendKind(d, 3);
        typeAppendDec(d, "200");
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_EQ(addBytes().m_nAppendType, 3);
    EXPECT_EQ(addBytes().m_byAppendByte, 200);
    EXPECT_TRUE(check(1033)->isChecked());
}

TEST_F(AppendBytesDialogTest, ChoosingCrcOffersTheChecksumsInsteadOfANotice) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        chooseAppendKind(d, 4);
        EXPECT_TRUE(prompter.messages.empty()) << "the notice of a missing function is gone";
        EXPECT_EQ(d.m_cbAppendType->currentIndex(), 4);
        for (QWidget* w : customByteGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        for (QWidget* w : checksumGroup(d)) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(qobject_cast<QLabel*>(d.GetDlgItem(1091))->text(), str("算法"));
        QStringList items;
        for (int i = 0; i < d.m_cbChecksum->count(); ++i) items << d.m_cbChecksum->itemText(i);
        EXPECT_EQ(items, (QStringList{str("CRC-16/MODBUS"), str("CRC-16/CCITT-FALSE"), str("CRC-8"), str("累加和(8位)"),
                                      str("异或(8位)")}));
        EXPECT_EQ(d.m_cbChecksum->currentIndex(), 0);
        // The two groups share a row and are never shown together.
        chooseAppendKind(d, 3);
        for (QWidget* w : customByteGroup(d)) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        for (QWidget* w : checksumGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        chooseAppendKind(d, 4);
        d.m_cbChecksum->setCurrentIndex(2);
        emit d.m_cbChecksum->activated(2);
        EXPECT_EQ(d.m_nChecksumKind, 2) << "at once, like the dialog's other settings";
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_TRUE(check(1033)->isChecked());
    EXPECT_EQ(addBytes().m_nAppendType, 4);
    EXPECT_EQ(addBytes().m_nChecksumKind, 2);
    // Reopening shows the choice; another kind keeps it for later.
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        EXPECT_EQ(d.m_cbAppendType->currentText(), str("CRC校验"));
        EXPECT_EQ(d.m_cbChecksum->currentText(), str("CRC-8"));
        for (QWidget* w : checksumGroup(d)) EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        chooseAppendKind(d, 0);
        clickOk(d);
    }));
    EXPECT_EQ(addBytes().m_nChecksumKind, 2);
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) {
        for (QWidget* w : checksumGroup(d)) EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_EQ(d.m_cbChecksum->currentText(), str("CRC-8"));
        clickOk(d);
    }));
    EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(AppendBytesDialogTest, ClearingTheBoxOpensNothing) {
    ASSERT_TRUE(whileAppendDialogOpen(*dlg, [&](CAddBytes& d) { clickOk(d); }));
    ASSERT_TRUE(check(1033)->isChecked());
    bool opened = false;
    QTimer::singleShot(0, dlg.get(), [&] {
        opened = addBytes().isVisible();
        if (opened) addBytes().reject();
    });
    QTest::mouseClick(check(1033), Qt::LeftButton);
    QTest::qWait(10);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(check(1033)->isChecked());
}

}  // namespace
}  // namespace quillon::test
