#include "TemplateComboBox.h"

namespace quillon {

TemplateComboBox::TemplateComboBox(QWidget* parent) : QComboBox(parent) {}

int TemplateComboBox::addString(const QString& text) {
    int at = count();
    if (m_sorted) {
        // After equal texts, as a sorted list box inserts them.
        at = 0;
        while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    }
    insertItem(at, text);
    return at;
}

void TemplateComboBox::showPopup() {
    emit dropDown();
    // A handler may have emptied the list (no items left to offer); an empty
    // popup would only be a stray frame under the box.
    if (count() > 0) QComboBox::showPopup();
}

}  // namespace quillon
