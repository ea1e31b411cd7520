#pragma once
// The receive view's scroll bar. While text streams in, its value and range
// change with nearly every append, and a scroll bar repaints itself whole for
// each change, though only its thumb has moved, and often by no pixel at all.
// Painting a scroll bar's full height costs more than the new text, and the
// raster engine hands fills that tall to helper threads, which then wake for
// every frame. This one repaints only where its thumb was and now is, and
// the whole bar when its look can change otherwise (reaching either end, a
// new size or style, a style whose bars fade in and out).
#include <QRect>
#include <QScrollBar>

namespace quillon {

class RecvScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        QRect thumb;
        bool atMinimum = false;
        bool atMaximum = false;
    };
    Look look() const;

    Look m_painted;
    bool m_known = false;  // m_painted is what the bar shows
};

}  // namespace quillon
