#pragma once
// Records every message box and file dialog instead of showing it. Answers
// from queues the test fills; with none queued, a box answers with its first
// button (OK, or Yes) and a file dialog is cancelled.
#include "Prompter.h"

#include <QStringList>

#include <deque>
#include <functional>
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
        if (whileShown) whileShown(messages.back());
        if (!answers.empty()) {
            const Answer answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return buttons == YesNo ? AnswerYes : AnswerOk;
    }
    QString openFileName(QWidget*, const FileRequest& request) override { return fileDialog(Open, request); }
    QString saveFileName(QWidget*, const FileRequest& request) override { return fileDialog(Save, request); }

    QStringList texts() const {
        QStringList list;
        for (const Message& m : messages) list << m.text;
        return list;
    }

    std::deque<Answer> answers;
    std::vector<Message> messages;
    // Runs while a box is shown, before it is answered: what the user or
    // another program does meanwhile.
    std::function<void(const Message&)> whileShown;

    enum FileDialogKind { Open, Save };
    struct FileDialog {
        FileDialogKind kind;
        FileRequest request;
    };
    // The paths the file dialogs return, in order; an empty one cancels.
    std::deque<QString> fileAnswers;
    std::vector<FileDialog> fileDialogs;

private:
    QString fileDialog(FileDialogKind kind, const FileRequest& request) {
        fileDialogs.push_back({kind, request});
        if (fileAnswers.empty()) return {};
        const QString path = fileAnswers.front();
        fileAnswers.pop_front();
        return path;
    }
};

}  // namespace quillon::test
