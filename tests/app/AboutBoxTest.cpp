#include "CAboutDlg.h"
#include "MainWindowTestSupport.h"
#include "WaitFor.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <optional>
#include <vector>

namespace quillon::test {
namespace {

// What a user sees in the About box.
struct AboutSeen {
    QString caption;
    std::vector<QString> texts;  // the labels and links in template order
    QString button;
    bool icon = false;
    bool modal = false;

    bool operator==(const AboutSeen&) const = default;
};

AboutSeen look(const CAboutDlg& box) {
    AboutSeen seen;
    seen.caption = box.windowTitle();
    for (const QLabel* label : box.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!label->pixmap().isNull())
            seen.icon = true;
        else
            seen.texts.push_back(label->text());
    }
    if (const auto* ok = qobject_cast<QPushButton*>(box.GetDlgItem(1))) seen.button = ok->text();
    seen.modal = QApplication::activeModalWidget() == &box;
    return seen;
}

// Runs `action` and looks at every About box and window menu that it opens
// meanwhile: a menu is answered with `menuKey`, an About box is looked at and
// closed with Escape, or changed first when `meddle` says so.
struct ModalWatch {
    std::vector<AboutSeen> boxes;
    std::vector<QStringList> menus;
    Qt::Key menuKey = Qt::Key_Escape;
    bool meddle = false;

    void run(const std::function<void()>& action) {
        QTimer poll;
        poll.setInterval(1);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QStringList items;
                for (const QAction* a : menu->actions())
                    items << (a->isSeparator() ? QStringLiteral("-") : a->text() + u'=' + a->data().toString());
                menus.push_back(items);
                QTest::keyClick(menu, menuKey);
            } else if (auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget())) {
                boxes.push_back(look(*box));
                if (meddle) {
                    for (QLabel* label : box->findChildren<QLabel*>()) label->setText(QStringLiteral("changed"));
                    box->setWindowTitle(QStringLiteral("changed"));
                }
                QTest::keyClick(box, Qt::Key_Escape);
            }
        });
        poll.start();
        action();
    }
};

const AboutSeen kAbout{
    QString::fromUtf8("关于 Quillon"),
    {QString::fromUtf8("Quillon，1.1.4 版"), QString::fromUtf8("作者：Quillon 项目组"),
     QString::fromUtf8("电子邮件：quillon@example.org"),
     QString::fromUtf8("即时通讯：quillon@example.org（注明来意）"),
     QStringLiteral("<a href=\"#\">https://quillon.example.org</a>"),
     QString::fromUtf8("<a href=\"#\">版本新特性</a>")},
    QString::fromUtf8("确定"),
    true,
    true,
};

class AboutBoxTest : public MainWindowTest {
protected:
    void SetUp() override {
        create();
        dlg->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.get()));
    }
};

TEST_F(AboutBoxTest, TheAboutCommandOpensTheBoxWhateverItsLowFourBits) {
    const std::pair<unsigned, bool> commands[] = {{0x10, true}, {0x13, true}, {0x1F, true}, {0x20, false}, {0, false}};
    for (const auto& [command, opens] : commands) {
        ModalWatch watch;
        watch.run([&] { dlg->OnSysCommand(command); });
        ASSERT_EQ(watch.boxes.size(), opens ? 1u : 0u) << std::hex << command;
        if (opens) {
            EXPECT_EQ(watch.boxes[0], kAbout) << std::hex << command;
        }
        EXPECT_TRUE(dlg->isVisible()) << std::hex << command;
    }
}

TEST_F(AboutBoxTest, EachShowingStartsAfresh) {
    ModalWatch watch;
    watch.meddle = true;
    watch.run([&] {
        dlg->OnSysCommand(0x10);
        dlg->OnSysCommand(0x10);
    });
    ASSERT_EQ(watch.boxes.size(), 2u);
    EXPECT_EQ(watch.boxes[0], kAbout);
    EXPECT_EQ(watch.boxes[1], kAbout);
}

TEST_F(AboutBoxTest, ARightClickOnTheFreeAreaOffersTheWindowMenuWithTheAboutEntryLast) {
    const QPoint free(dlg->width() - 3, 3);
    ASSERT_EQ(dlg->childAt(free), nullptr);

    ModalWatch watch;
    watch.menuKey = Qt::Key_A;
    watch.run([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, free, dlg->mapToGlobal(free));
        QCoreApplication::sendEvent(dlg.get(), &event);
    });
    ASSERT_EQ(watch.menus.size(), 1u);
    const QStringList& items = watch.menus[0];
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[items.size() - 2], QStringLiteral("-"));
    EXPECT_EQ(items.back(), QString::fromUtf8("关于 Quillon(&A)...=16"));
    // Its accelerator A opens the box.
    ASSERT_EQ(watch.boxes.size(), 1u);
    EXPECT_EQ(watch.boxes[0], kAbout);

    // A right click on a label, which has no menu of its own, opens no
    // window menu either.
    const QLabel* label = nullptr;
    for (const QLabel* l : dlg->findChildren<QLabel*>())
        if (l->text() == QString::fromUtf8("串口号")) label = l;
    ASSERT_NE(label, nullptr);
    ModalWatch onControl;
    const QPoint onLabel = label->geometry().center();
    onControl.run([&] {
        QContextMenuEvent event(QContextMenuEvent::Mouse, onLabel, dlg->mapToGlobal(onLabel));
        QCoreApplication::sendEvent(dlg.get(), &event);
    });
    EXPECT_TRUE(onControl.menus.empty());
}

TEST(AboutDialogTest, TheLinksOpenTheProjectPagesAndTheBoxStays) {
    std::vector<QUrl> opened;
    CAboutDlg box(nullptr, [&](const QUrl& url) { opened.push_back(url); });
    box.show();
    for (int id : {1028, 1029}) emit qobject_cast<QLabel*>(box.GetDlgItem(id))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(opened, (std::vector<QUrl>{CAboutDlg::kWebSite, CAboutDlg::kNewsPage}));
    EXPECT_EQ(CAboutDlg::kWebSite.scheme(), QStringLiteral("https"));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.result(), 0);

    // Enter on a focused link is a click on it; the default button OK is
    // not pressed.
    for (int id : {1028, 1029}) {
        box.GetDlgItem(id)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box.GetDlgItem(id), Qt::Key_Return);
    }
    EXPECT_EQ(opened, (std::vector<QUrl>{CAboutDlg::kWebSite, CAboutDlg::kNewsPage, CAboutDlg::kWebSite,
                                         CAboutDlg::kNewsPage}));
    EXPECT_TRUE(box.isVisible());
    EXPECT_EQ(box.result(), 0);

    // OK and Escape end it.
    QTest::mouseClick(qobject_cast<QPushButton*>(box.GetDlgItem(1)), Qt::LeftButton);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    box.show();
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Rejected);
}

}  // namespace
}  // namespace quillon::test
