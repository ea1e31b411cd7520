#pragma once
// The receive view's scroll bar. While text streams in, its range and value
// change with every append (the range widens, then the value moves to the new
// end), and a scroll bar repaints itself whole for each change, though its
// thumb has moved by a pixel at most, often by none. Its full height is more
// than the new text costs to paint, and the raster engine hands fills and
// outlines that tall to helper threads, which then wake for every frame.
//
// This one looks at what changed once the changes in hand are done, before
// the next repaint: it repaints where its thumb was and now is, an arrow when
// the bar reaches or leaves that end, nothing when the thumb ends where it
// was painted, and the whole bar when its look can change otherwise (a new
// size or style, a style whose bars fade in and out).
#include <QRect>
#include <QRegion>
#include <QScrollBar>

namespace quillon {

class RecvScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static constexpr int kEdge = 2;
    // Half the height of a grip a style may draw at the thumb's middle.
    static constexpr int kGrip = 8;

    struct Look {
        QRect thumb;
        QRect subLine;
        QRect addLine;
        bool atMinimum = false;
        bool atMaximum = false;
    };
    Look look() const;
    // Repaints what differs from the look last painted.
    void updateChanged();
    // Where a thumb that moved from `was` to `now` looks different.
    QRegion thumbChange(const QRect& was, const QRect& now) const;

    Look m_painted;
    bool m_known = false;           // m_painted is what the bar shows
    bool m_updateQueued = false;
};

}  // namespace quillon
