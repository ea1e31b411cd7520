#include "Prompter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quillon {
namespace {

QMessageBox::StandardButtons standardButtons(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case Prompter::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case Prompter::Ok: break;
    }
    return QMessageBox::Ok;
}

// A box closed without a button (the window manager's close button, Escape)
// gives the answer that changes nothing: Cancel, No, or OK for a plain notice.
Prompter::Answer answerFor(int clicked, Prompter::Buttons buttons)
{
    switch (clicked) {
    case QMessageBox::Ok: return Prompter::AnswerOk;
    case QMessageBox::Cancel: return Prompter::AnswerCancel;
    case QMessageBox::Yes: return Prompter::AnswerYes;
    case QMessageBox::No: return Prompter::AnswerNo;
    default: break;
    }
    switch (buttons) {
    case Prompter::OkCancel: return Prompter::AnswerCancel;
    case Prompter::YesNo: return Prompter::AnswerNo;
    case Prompter::Ok: break;
    }
    return Prompter::AnswerOk;
}

class DialogPrompter final : public Prompter {
public:
    Answer message(QWidget* owner, const QString& text, const QString& title, Buttons buttons) override
    {
        QMessageBox box(QMessageBox::NoIcon, title, text, standardButtons(buttons), owner);
        return answerFor(box.exec(), buttons);
    }

    QString openFileName(QWidget* owner, const FileRequest& request) override
    {
        QFileDialog dialog(owner, request.title);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        return run(dialog, request);
    }

    QString saveFileName(QWidget* owner, const FileRequest& request) override
    {
        QFileDialog dialog(owner, request.title);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        return run(dialog, request);
    }

private:
    static QString run(QFileDialog& dialog, const FileRequest& request)
    {
        // The dialog shows a filter's text without its last parenthesised
        // group: "所有文件(*.*) (*)" reads "所有文件(*.*)" and lists every
        // name, where the pattern *.* alone would hide names without a dot.
        dialog.setOption(QFileDialog::HideNameFilterDetails);
        QStringList filters;
        for (const FileFilter& filter : request.filters)
            filters << filter.label + QStringLiteral(" (") + filter.patterns + u')';
        dialog.setNameFilters(filters);
        if (!filters.isEmpty())
            dialog.selectNameFilter(filters.front());
        if (!request.fileName.isEmpty())
            dialog.selectFile(request.fileName);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        return dialog.selectedFiles().value(0);
    }
};

// Window thread only, like every box it shows.
Prompter* g_installed = nullptr;

} // namespace

Prompter& Prompter::instance()
{
    static DialogPrompter dialogs;
    return g_installed ? *g_installed : dialogs;
}

void Prompter::install(Prompter* prompter)
{
    g_installed = prompter;
}

} // namespace quillon
