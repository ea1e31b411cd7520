#pragma once
// The receive view's scroll bar. While text streams in, its value and range
// change with nearly every append, and a scroll bar repaints itself whole for
// each change, though only its thumb has moved, and often by no pixel at all
// (an append first widens the range, then moves to its new end).
// Painting a scroll bar's full height costs more than the new text, and the
// raster engine hands fills that tall to helper threads, which then wake for
// every frame. This one repaints only where its thumb was and now is, an
// arrow when the bar reaches or leaves that end, and the whole bar when its
// look can change otherwise (a new size or style, a style whose bars fade in
// and out).
//
// A repaint of the thumb alone still meets those helper threads: the raster
// engine splits any fill or outline of more than 95 spans, and a thumb's two
// edges give two spans a row. The bar is therefore drawn by its style in
// bands of a few dozen rows, each clipped to its band: the same pixels, in
// pieces too small to be split.
#include <QProxyStyle>
#include <QRect>
#include <QScrollBar>

namespace quillon {

// The application's style, drawing scroll bars in bands.
class BandedScrollBarStyle : public QProxyStyle {
public:
    static constexpr int kBandRows = 40;

    BandedScrollBarStyle();
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;

    // The area being repainted, in the bar's coordinates, while its paint
    // event runs; bands outside it are not drawn at all.
    QRect paintArea;
};

class RecvScrollBar : public QScrollBar {
public:
    explicit RecvScrollBar(QWidget* parent = nullptr);

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Look {
        QRect thumb;
        QRect subLine;
        QRect addLine;
        bool atMinimum = false;
        bool atMaximum = false;
    };
    Look look() const;

    BandedScrollBarStyle m_style;
    Look m_painted;
    bool m_known = false;  // m_painted is what the bar shows
};

}  // namespace quillon
