#include "CQuillonApp.h"
#include "CQuillonDlg.h"
#include "RecordingPrompter.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace quillon::test {
namespace {

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("102") && w->isVisible()) return w;
    return nullptr;
}

TEST(ShutdownTest, ClosingTheMainWindowEndsTheApplicationRun) {
    RecordingPrompter prompter;
    auto* app = qobject_cast<CQuillonApp*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    bool sawWindow = false;
    bool survivedEscape = false;
    bool closed = false;
    QTimer::singleShot(0, [&] {
        QWidget* w = mainWindow();
        sawWindow = w != nullptr && app->m_pMainWnd == w;
        if (!w) return;
        QTest::keyClick(w, Qt::Key_Escape);
        survivedEscape = w->isVisible();
        closed = w->close();
    });
    // Should the close not end the run, this ends it so the test fails
    // instead of hanging.
    QTimer fallback;
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* w = mainWindow()) static_cast<QDialog*>(w)->done(0);
    });
    fallback.start(20000);

    EXPECT_FALSE(app->InitInstance());
    EXPECT_TRUE(sawWindow);
    EXPECT_TRUE(survivedEscape);
    EXPECT_TRUE(closed);
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(mainWindow(), nullptr);
}

}  // namespace
}  // namespace quillon::test
