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

    QString openFileName(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getOpenFileName(owner, QString(), QString(), filter);
    }

    QString saveFileName(QWidget* owner, const QString& filter) override
    {
        return QFileDialog::getSaveFileName(owner, QString(), QString(), filter);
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
