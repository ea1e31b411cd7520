// SIGTERM and SIGINT close the main window as its close box would: through
// the dialog's own end, with the workers stopped, also while a box or a menu
// runs its loop above it.
#include "CQuillonApp.h"
#include "CQuillonDlg.h"
#include "RecordingPrompter.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace quillon::test {
namespace {

QDialog* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("102") && w->isVisible()) return static_cast<QDialog*>(w);
    return nullptr;
}

// Should the signal not end the run, this ends it, so the test fails instead
// of hanging.
void armFallback(QTimer& fallback) {
    fallback.setSingleShot(true);
    QObject::connect(&fallback, &QTimer::timeout, [] {
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()); box && box != mainWindow())
            box->reject();
        QTimer::singleShot(100, [] {
            if (QDialog* w = mainWindow()) w->done(0);
        });
    });
    fallback.start(20000);
}

sighandler_t currentHandler(int signo) {
    struct sigaction now {};
    ::sigaction(signo, nullptr, &now);
    return now.sa_handler;
}

TEST(SignalCloseTest, TerminationSignalsCloseTheMainWindow) {
    RecordingPrompter prompter;
    auto* app = qobject_cast<CQuillonApp*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);

    for (const int signo : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signo == SIGTERM ? "SIGTERM" : "SIGINT");
        const sighandler_t before = currentHandler(signo);
        bool sawWindow = false;
        bool finished = false;
        QTimer::singleShot(0, [&] {
            QDialog* w = mainWindow();
            sawWindow = w != nullptr;
            if (!w) return;
            QObject::connect(w, &QDialog::finished, [&] { finished = true; });
            // To the process, as `kill` sends it: any thread may take it.
            ::kill(::getpid(), signo);
        });
        QTimer fallback;
        armFallback(fallback);

        EXPECT_FALSE(app->InitInstance());
        EXPECT_TRUE(sawWindow);
        EXPECT_TRUE(finished) << "the window did not end through its own close";
        EXPECT_TRUE(fallback.isActive()) << "closed only by the test's fallback";
        EXPECT_EQ(app->m_pMainWnd, nullptr);
        EXPECT_EQ(mainWindow(), nullptr);
        // The handler goes with the window: a later signal acts as before.
        EXPECT_EQ(currentHandler(signo), before);
    }
}

TEST(SignalCloseTest, WhatRunsAboveTheMainWindowClosesFirst) {
    struct Case {
        const char* name;
        std::function<void(QWidget*)> runAbove;  // returns when closed
    };
    const Case cases[] = {
        {"message box",
         [](QWidget* w) {
             QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok, w);
             box.exec();
         }},
        {"context menu",
         [](QWidget* w) {
             QMenu menu(w);
             menu.addAction(QStringLiteral("a"));
             menu.exec(w->mapToGlobal(QPoint(10, 10)));
         }},
    };

    RecordingPrompter prompter;
    auto* app = qobject_cast<CQuillonApp*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList events;
        QTimer::singleShot(0, [&] {
            QDialog* w = mainWindow();
            if (!w) return;
            QObject::connect(w, &QDialog::finished, [&] { events << "window finished"; });
            // Arrives while the box or menu runs its loop.
            QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
            c.runAbove(w);
            events << "above returned";
        });
        QTimer fallback;
        armFallback(fallback);

        EXPECT_FALSE(app->InitInstance());
        EXPECT_EQ(events.join(QStringLiteral(", ")).toStdString(), "above returned, window finished");
        EXPECT_TRUE(fallback.isActive()) << "closed only by the test's fallback";
        EXPECT_EQ(mainWindow(), nullptr);
    }
}

}  // namespace
}  // namespace quillon::test
