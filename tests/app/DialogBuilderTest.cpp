#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "DialogUnits.h"
#include "LineIndicator.h"
#include "TemplateComboBox.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>
#include <gtest/gtest.h>

namespace quillon {
namespace {

class Template102Test : public ::testing::Test {
protected:
    void SetUp() override { buildDialog(dialog, dialogTemplate102()); }

    QWidget* item(int id) const { return dlgItem(&dialog, id); }
    static QString str(const char* utf8) { return QString::fromUtf8(utf8); }

    QDialog dialog;
};

TEST(DialogUnitsTest, MapsWithBaseUnitsAndRounds) {
    const DialogUnits du{7, 16};
    EXPECT_EQ(du.toPixelsX(4), 7);
    EXPECT_EQ(du.toPixelsX(3), 5);  // 5.25
    EXPECT_EQ(du.toPixelsX(2), 4);  // 3.5 rounds up
    EXPECT_EQ(du.toPixelsY(8), 16);
    EXPECT_EQ(du.toPixelsY(5), 10);
    EXPECT_EQ(du.toPixels(30, 111, 50, 14), QRect(53, 222, 88, 28));
}

TEST(DialogUnitsTest, BaseUnitsComeFromTheFont) {
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(9);
    const QFontMetrics fm(font);
    const DialogUnits du = DialogUnits::fromFont(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    EXPECT_EQ(du.baseX, (letters / 26 + 1) / 2);
    EXPECT_EQ(du.baseY, fm.height());
    font.setPointSize(18);
    EXPECT_GT(DialogUnits::fromFont(font).baseY, du.baseY);
}

TEST(LinkRichTextTest, TurnsAnchorMarkupIntoALink) {
    const std::pair<const char*, const char*> cases[] = {
        {"<a>清空接受缓冲</a>", "<a href=\"#\">清空接受缓冲</a>"},
        {"see <a>this & that</a>.", "see <a href=\"#\">this &amp; that</a>."},
        {"no link", "no link"},
        {"<a>open", "&lt;a&gt;open"},
    };
    for (const auto& [markup, html] : cases)
        EXPECT_EQ(linkRichText(QString::fromUtf8(markup)), QString::fromUtf8(html)) << markup;
}

TEST_F(Template102Test, DialogCarriesItsIdCaptionAndSize) {
    const DialogTemplate& t = dialogTemplate102();
    const DialogUnits du = DialogUnits::fromFont(dialog.font());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("102"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quillon V1.1.4 (https://quillon.example.org)"));
    EXPECT_EQ(dialog.size(), QSize(du.toPixelsX(t.w), du.toPixelsY(t.h)));
    EXPECT_EQ(dialog.font().family(), QStringLiteral("WenQuanYi Micro Hei"));
}

TEST_F(Template102Test, EveryRowBecomesAControlOfItsKindAtItsPlace) {
    const DialogTemplate& t = dialogTemplate102();
    const DialogUnits du = DialogUnits::fromFont(dialog.font());
    const QList<QWidget*> children = dialog.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(children.size(), static_cast<qsizetype>(t.controls.size()));
    for (std::size_t i = 0; i < t.controls.size(); ++i) {
        const ControlTemplate& c = t.controls[i];
        SCOPED_TRACE(c.id);
        const QRect expected = du.toPixels(c.x, c.y, c.w, c.h);
        // Labels and group boxes share the id -1; their place tells them apart.
        QWidget* w = c.id != -1 ? item(c.id) : nullptr;
        for (QWidget* child : children)
            if (!w && child->objectName() == QStringLiteral("-1") && child->pos() == expected.topLeft()) w = child;
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName(), QString::number(c.id));
        EXPECT_EQ(w->pos(), expected.topLeft());
        EXPECT_EQ(w->width(), expected.width());
        switch (c.kind) {
        case ControlKind::PushButton:
            EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), str(c.text));
            break;
        case ControlKind::CheckBox:
            EXPECT_EQ(qobject_cast<QCheckBox*>(w)->text(), str(c.text));
            break;
        case ControlKind::GroupBox:
            EXPECT_EQ(qobject_cast<QGroupBox*>(w)->title(), str(c.text));
            EXPECT_TRUE(w->testAttribute(Qt::WA_TransparentForMouseEvents));
            EXPECT_EQ(qobject_cast<QGroupBox*>(w)->isFlat(), (c.style & kFlat) != 0);
            break;
        case ControlKind::Label:
            EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), str(c.text));
            break;
        case ControlKind::Link:
            EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), linkRichText(str(c.text)));
            EXPECT_EQ(qobject_cast<QLabel*>(w)->textFormat(), Qt::RichText);
            break;
        case ControlKind::Edit:
            if (c.style & kMultiLine) {
                EXPECT_NE(qobject_cast<QPlainTextEdit*>(w), nullptr);
            } else {
                EXPECT_NE(qobject_cast<QLineEdit*>(w), nullptr);
            }
            break;
        case ControlKind::ComboBox:
            ASSERT_NE(qobject_cast<TemplateComboBox*>(w), nullptr);
            EXPECT_LE(w->height(), expected.height());
            break;
        case ControlKind::Frame:
            EXPECT_EQ(qobject_cast<QFrame*>(w)->frameShape(), QFrame::Box);
            break;
        case ControlKind::Icon:
            EXPECT_FALSE(qobject_cast<QLabel*>(w)->pixmap().isNull());
            break;
        case ControlKind::Indicator:
            ASSERT_NE(qobject_cast<LineIndicator*>(w), nullptr);
            EXPECT_EQ(qobject_cast<LineIndicator*>(w)->text(), str(c.text));
            EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
            break;
        }
        if (c.kind != ControlKind::ComboBox) {
            EXPECT_EQ(w->height(), expected.height());
        }
        EXPECT_EQ(w->isHidden(), (c.style & kHidden) != 0);
        EXPECT_EQ(w->isEnabled(), (c.style & kDisabled) == 0);
    }
}

TEST_F(Template102Test, TabOrderFollowsTheTemplate) {
    std::vector<QWidget*> expected;
    for (const ControlTemplate& c : dialogTemplate102().controls) {
        QWidget* w = c.id == -1 ? nullptr : item(c.id);
        if (w && (w->focusPolicy() & Qt::TabFocus)) expected.push_back(w);
    }
    ASSERT_GT(expected.size(), 30u);
    // Labels, group boxes and the frame take no focus; everything else does.
    EXPECT_EQ(item(1015)->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(item(1021)->focusPolicy() & Qt::TabFocus);
    for (std::size_t i = 0; i + 1 < expected.size(); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (next != &dialog && !(next->focusPolicy() & Qt::TabFocus)) next = next->nextInFocusChain();
        EXPECT_EQ(next, expected[i + 1]) << expected[i]->objectName().toStdString();
    }
}

TEST_F(Template102Test, ComboBoxesHoldTheirItemsSortedWhereAsked) {
    auto items = [&](int id) {
        QStringList list;
        auto* combo = qobject_cast<QComboBox*>(item(id));
        for (int i = 0; i < combo->count(); ++i) list << combo->itemText(i);
        return list;
    };
    EXPECT_EQ(items(1006).size(), 15);
    EXPECT_EQ(items(1006).at(12), QStringLiteral("115200"));
    EXPECT_EQ(items(1007), (QStringList{str("无校验"), str("奇校验"), str("偶校验"), str(" 1校验"), str(" 0校验")}));
    EXPECT_EQ(items(1008), (QStringList{str("4位"), str("5位"), str("6位"), str("7位"), str("8位")}));
    EXPECT_EQ(items(1009), (QStringList{str("1位"), str("1.5位"), str("2位")}));
    EXPECT_EQ(items(1036), (QStringList{str("多机通讯功能关"), str("自动附加地址码")}));
    EXPECT_TRUE(qobject_cast<TemplateComboBox*>(item(1003))->isSorted());
    EXPECT_TRUE(qobject_cast<TemplateComboBox*>(item(1036))->isSorted());
    EXPECT_FALSE(qobject_cast<TemplateComboBox*>(item(1007))->isSorted());

    auto* ports = qobject_cast<TemplateComboBox*>(item(1003));
    for (const char* name : {"ttyS2", "ttyUSB0", "ttyS10", "ttyACM0"}) ports->addString(QString::fromLatin1(name));
    EXPECT_EQ(items(1003), (QStringList{"ttyACM0", "ttyS10", "ttyS2", "ttyUSB0"}));
}

TEST_F(Template102Test, EditStylesApply) {
    auto* send = qobject_cast<QPushButton*>(item(1018));
    EXPECT_TRUE(send->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(item(1000))->isDefault());
    // A focused push button takes Enter itself.
    EXPECT_TRUE(qobject_cast<QPushButton*>(item(1000))->autoDefault());

    EXPECT_TRUE(item(1001)->property("readOnly").toBool());
    EXPECT_FALSE(item(1014)->property("readOnly").toBool());
    for (int id : {1050, 1053, 1067}) EXPECT_TRUE(qobject_cast<QLineEdit*>(item(id))->isReadOnly()) << id;
    EXPECT_EQ(qobject_cast<QLineEdit*>(item(1050))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(qobject_cast<QLineEdit*>(item(1068))->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(qobject_cast<QPlainTextEdit*>(item(1014))->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto validate = [&](int id, QString text) {
        int pos = 0;
        const QValidator* v = qobject_cast<QLineEdit*>(item(id))->validator();
        const bool ok = v && v->validate(text, pos) == QValidator::Acceptable;
        return std::make_pair(ok, text);
    };
    for (int id : {1016, 1040, 1068}) {
        EXPECT_TRUE(validate(id, QStringLiteral("0123")).first) << id;
        EXPECT_FALSE(validate(id, QStringLiteral("12a")).first) << id;
        EXPECT_FALSE(validate(id, QStringLiteral("-1")).first) << id;
    }
    EXPECT_EQ(validate(1041, QStringLiteral("ab")), std::make_pair(true, QStringLiteral("AB")));
}

}  // namespace
}  // namespace quillon
