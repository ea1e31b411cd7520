#pragma once
// The drop-down list of the templates: optionally kept sorted by text as
// items are added, and announcing each drop-down before the list opens so a
// handler can rebuild the items first.
#include <QComboBox>

namespace quillon {

class TemplateComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TemplateComboBox(QWidget* parent = nullptr);

    void setSorted(bool sorted) { m_sorted = sorted; }
    bool isSorted() const { return m_sorted; }

    // Adds an item at the end, or at its place in text order (case-insensitive)
    // when sorted; returns its index.
    int addString(const QString& text);

    void showPopup() override;

signals:
    // Emitted when the user opens the list, before it is shown.
    void dropDown();

private:
    bool m_sorted = false;
};

}  // namespace quillon
