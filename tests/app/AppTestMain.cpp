// The application object is the toolkit's application, so every test in
// this executable runs inside one, as the program does.
#include "CQuillonApp.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs this binary without the test environment; it needs
    // no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // A window made without a fake tree keeps its lists in the user's
    // configuration folder: here a folder of this run's own, never the
    // user's. Tests that look at the files use their tree's folder.
    QTemporaryDir config;
    if (!config.isValid()) return 1;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    quillon::CQuillonApp app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
