// The application object is the toolkit's application, so every test in
// this executable runs inside one, as the program does.
#include "CQuillonApp.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs this binary without the test environment; it needs
    // no display either.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    quillon::CQuillonApp app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
