#pragma once
// The link control: a label whose "<a>…</a>" text is a link (linkRichText),
// reached with Tab and reporting a click on the link as linkActivated("#").
// Enter or Return on the focused control does what a click does, and nothing
// else: the key is the control's own, so it never reaches the dialog, which
// would press its default button (in the main window, the send button).
#include <QLabel>

namespace quillon {

class LinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit LinkLabel(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quillon
