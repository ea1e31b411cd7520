#pragma once
// A push button whose caption wraps onto several lines when it is wider than
// the button. text() keeps the caption unchanged; only the painting wraps.
#include <QPushButton>

namespace quillon {

class WrappingButton : public QPushButton {
    Q_OBJECT

public:
    explicit WrappingButton(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillon
