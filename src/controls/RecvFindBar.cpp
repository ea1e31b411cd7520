#include "RecvFindBar.h"

#include "DialogBuilder.h"
#include "DialogTemplate.h"
#include "Resource.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quillon {

RecvFindBar::RecvFindBar(QWidget* parent) : QWidget(parent)
{
    buildControlGroup(*this, dialogTemplate160());
    setAutoFillBackground(true);
    m_field = qobject_cast<QLineEdit*>(dlgItem(this, IDC_FIND_TEXT));
    m_count = qobject_cast<QLabel*>(dlgItem(this, IDC_FIND_COUNT));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &RecvFindBar::queryChanged);
    const std::pair<int, void (RecvFindBar::*)()> buttons[] = {
        {IDC_FIND_PREV, &RecvFindBar::previous},
        {IDC_FIND_NEXT, &RecvFindBar::next},
        {IDC_FIND_CLOSE, &RecvFindBar::closeRequested},
    };
    for (const auto& [id, signal] : buttons) {
        auto* button = qobject_cast<QPushButton*>(dlgItem(this, id));
        // Enter in the field means the next match, never a button of the
        // window: none of these becomes a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        connect(button, &QPushButton::clicked, this, signal);
    }
    hide();
}

void RecvFindBar::open()
{
    // Built inside the area after the window chained its tab order, the
    // bar's controls would sit at the chain's end; they follow the area they
    // find in.
    QWidget* before = parentWidget();
    for (const int id : {IDC_FIND_TEXT, IDC_FIND_PREV, IDC_FIND_NEXT, IDC_FIND_CLOSE}) {
        QWidget* control = dlgItem(this, id);
        QWidget::setTabOrder(before, control);
        before = control;
    }
    show();
    raise();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void RecvFindBar::setCount(const QString& text)
{
    if (m_count->text() != text)
        m_count->setText(text);
}

bool RecvFindBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Taken here, so that the window's default button never sees Enter.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (key->modifiers() & Qt::ShiftModifier)
            emit previous();
        else
            emit next();
        return true;
    }
    if (key->key() == Qt::Key_Escape) {
        emit closeRequested();
        return true;
    }
    return false;
}

} // namespace quillon
