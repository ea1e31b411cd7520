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
//
// It also paints itself in bands of at most kBand rows. A style draws the
// groove's outline over the bar's whole height whatever the part to repaint
// (and may set its own clip), and the raster engine hands any fill or line
// taller than about 96 rows to its helper threads, waking two of them for
// every repaint, however small. Drawn into an image a band high, every fill
// is short enough to stay on the window thread. Each band is filled with the
// window's background first, so its parents, which would otherwise paint
// what shows through a style's bar, need not repaint under it. Where a
// style's bars fade in and out, the toolkit's own painting stands.
//
// Painting the bar itself means knowing what the toolkit's bar keeps to
// itself: the part pressed and the part hovered. The mouse and hover
// handlers follow them as the toolkit decides them (the toolkit cannot be
// asked to paint into a band from within a paint of the same widget).
//
// The bar is not paced here: the window shows received text at most once an
// interval while it streams (DisplayScheduler.h), and the bar repaints with
// each show.
#include <QRect>
#include <QRegion>
#include <QScrollBar>
#include <QStyle>

namespace quillon {

class RecvScrollBar : public QScrollBar {
public:
    RecvScrollBar();

protected:
    void sliderChange(SliderChange change) override;
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kEdge = 2;
    // Rows painted at a time: below the height from which the raster engine
    // splits a fill across threads.
    static constexpr int kBand = 64;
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

    bool transient() const;
    QStyle::SubControl partAt(const QPoint& pos) const;

    Look m_painted;
    bool m_known = false;           // m_painted is what the bar shows
    bool m_updateQueued = false;
    // What the toolkit's scroll bar keeps to itself and shows: the part
    // pressed (sunken while the pointer stays on it) and the part hovered.
    QStyle::SubControl m_pressed = QStyle::SC_None;
    bool m_pointerOutside = false;
    QStyle::SubControl m_hovered = QStyle::SC_None;
};

}  // namespace quillon
