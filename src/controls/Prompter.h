#pragma once
// The one seam through which every message box and file dialog passes. The
// program shows modal boxes owned by a window; tests install a recording fake.
#include <QList>
#include <QString>
#include <QWidget>

namespace quillon {

class Prompter {
public:
    enum Buttons { Ok, OkCancel, YesNo };
    enum Answer { AnswerOk, AnswerCancel, AnswerYes, AnswerNo };
    virtual ~Prompter() = default;

    // What a file dialog shows. A filter is a label followed by its patterns
    // in parentheses; the label is shown as it is (patterns included) and the
    // patterns in `patterns` decide what is listed, so "所有文件(*.*)" can list
    // names without a dot too. The first filter is selected.
    struct FileFilter {
        QString label;
        QString patterns;
    };
    struct FileRequest {
        QString title;
        QList<FileFilter> filters;
        // The name field's start: a name or a full path (its folder is then
        // the one shown); empty for none.
        QString fileName;
        // Save only: added to a name typed without one.
        QString defaultSuffix;
    };

    virtual Answer message(QWidget* owner, const QString& text, const QString& title, Buttons buttons) = 0;
    // File dialogs, modal and owned by `owner`: the full path chosen, or an
    // empty string when the user cancels. The open dialog takes only an
    // existing file; the save dialog asks before an existing file is replaced.
    virtual QString openFileName(QWidget* owner, const FileRequest& request) = 0;
    virtual QString saveFileName(QWidget* owner, const FileRequest& request) = 0;

    // The process-wide prompter; a modal QMessageBox/QFileDialog one unless a
    // test installs its own (install(nullptr) restores the default).
    static Prompter& instance();
    static void install(Prompter* prompter);
};

}  // namespace quillon
