// Shared by the widget tests: one QApplication for the process, and the
// recording prompter.
#pragma once

#include "RecordingPrompter.h"

#include <QApplication>
#include <QString>

namespace quillon::test {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "controls_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

} // namespace quillon::test
