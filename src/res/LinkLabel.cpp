#include "LinkLabel.h"

#include <QKeyEvent>

namespace quillon {

LinkLabel::LinkLabel(QWidget* parent) : QLabel(parent) {}

void LinkLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLabel::keyPressEvent(event);
        return;
    }
    // Every link of a link control reports "#", as a click on it does. The
    // label's own handling would activate a link only once Tab has moved
    // into its text, and otherwise pass the key on to the dialog.
    event->accept();
    emit linkActivated(QStringLiteral("#"));
}

}  // namespace quillon
