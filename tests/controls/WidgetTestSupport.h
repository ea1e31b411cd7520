// Shared by the widget tests: one QApplication for the process, and a
// Prompter that records every box and answers from a queue.
#pragma once

#include "Prompter.h"

#include <QApplication>
#include <QString>

#include <deque>
#include <vector>

namespace quillon::test {

inline void ensureApplication()
{
    static int argc = 1;
    static char name[] = "controls_widget_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
}

class RecordingPrompter : public Prompter {
public:
    struct Box {
        QString text;
        QString title;
        Buttons buttons;
    };

    RecordingPrompter() { Prompter::install(this); }
    ~RecordingPrompter() override { Prompter::install(nullptr); }

    // Answers in order; when none is queued, the first button (OK / Yes).
    std::deque<Answer> answers;
    std::vector<Box> boxes;

    Answer message(QWidget*, const QString& text, const QString& title, Buttons buttons) override
    {
        boxes.push_back(Box{text, title, buttons});
        if (!answers.empty()) {
            const Answer a = answers.front();
            answers.pop_front();
            return a;
        }
        return buttons == YesNo ? AnswerYes : AnswerOk;
    }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }
};

} // namespace quillon::test
