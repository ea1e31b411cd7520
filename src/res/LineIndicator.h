#pragma once
// A lamp for one modem line: its name on a small field that is lit (green)
// while the line is on and unlit (the window's colour, a grey rim) while it
// is off; greyed, and shown unlit, while disabled. A click anywhere on it
// reports clicked(); it never takes the focus.
#include <QWidget>

namespace quillon {

class LineIndicator : public QWidget {
    Q_OBJECT

public:
    explicit LineIndicator(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    bool isLit() const { return m_lit; }
    void setLit(bool lit);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString m_text;
    bool m_lit = false;
};

}  // namespace quillon
