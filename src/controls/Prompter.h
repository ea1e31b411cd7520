#pragma once
// The one seam through which every message box and file dialog passes. The
// program shows modal boxes owned by a window; tests install a recording fake.
#include <QString>
#include <QWidget>

namespace quillon {

class Prompter {
public:
    enum Buttons { Ok, OkCancel, YesNo };
    enum Answer { AnswerOk, AnswerCancel, AnswerYes, AnswerNo };
    virtual ~Prompter() = default;

    virtual Answer message(QWidget* owner, const QString& text, const QString& title, Buttons buttons) = 0;
    // File dialogs: an empty string when the user cancels.
    virtual QString openFileName(QWidget* owner, const QString& filter) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& filter) = 0;

    // The process-wide prompter; a modal QMessageBox/QFileDialog one unless a
    // test installs its own (install(nullptr) restores the default).
    static Prompter& instance();
    static void install(Prompter* prompter);
};

}  // namespace quillon
