#pragma once
// Records every message box instead of showing it. Answers from a queue the
// test fills; with none queued, the first button (OK, or Yes).
#include "Prompter.h"

#include <QStringList>

#include <deque>
#include <vector>

namespace quillon::test {

class RecordingPrompter : public Prompter {
public:
    struct Message {
        QString text;
        QString title;
        Buttons buttons;
    };

    RecordingPrompter() { Prompter::install(this); }
    ~RecordingPrompter() override { Prompter::install(nullptr); }
    RecordingPrompter(const RecordingPrompter&) = delete;
    RecordingPrompter& operator=(const RecordingPrompter&) = delete;

    Answer message(QWidget*, const QString& text, const QString& title, Buttons buttons) override {
        messages.push_back({text, title, buttons});
        if (!answers.empty()) {
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == YesNo ? AnswerYes : AnswerOk;
    }
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString saveFileName(QWidget*, const QString&) override { return {}; }

    QStringList texts() const {
        QStringList list;
        for (const Message& m : messages) list << m.text;
        return list;
    }

    std::deque<Answer> answers;
    std::vector<Message> messages;
};

}  // namespace quillon::test
