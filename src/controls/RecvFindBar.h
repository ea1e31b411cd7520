// The receive area's find bar: template 160 built inside the area, which
// shows it at its foot on demand (Ctrl+F, "查找(&F)..."). It only takes the
// user's part: the query as it is typed, next and previous (the buttons,
// Enter and Shift+Enter in the field), closing (its button, Esc); the area
// finds and says "N/M" through setCount().
#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;

namespace quillon {

class RecvFindBar : public QWidget {
    Q_OBJECT

public:
    explicit RecvFindBar(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // Shows the bar with the focus in its field, the query there selected.
    void open();
    void setCount(const QString& text);

signals:
    void queryChanged(const QString& query);
    void next();
    void previous();
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field = nullptr;
    QLabel* m_count = nullptr;
};

} // namespace quillon
