// The glyph that draws each character of the receive view, the font it comes
// from, and where it sits in its cells (CellWidths says how many).
//
// The view's font comes first. WenQuanYi Micro Hei has empty outlines for a
// few symbols of code page 936 (℃ ℉ Ⅴ Ⅹ ˊ ˋ and the pinyin ǎ ǐ ǒ ǔ ǘ ǚ ǜ) yet
// lists them in its character map, so the toolkit's own font fallback never
// looks further and they would stay blank; its ǖ holds only the macron. A
// character that a font lacks, whose glyph there has no outline (white space
// aside), or that kMisdrawn lists, is therefore taken from the next font in
// kFallbackFamilies that draws it. When none does, the view draws the
// character as text and leaves the search to the toolkit.
//
// A glyph is centred in its cells: a narrow glyph of a double-byte character
// (° ·) stands in the middle of its two cells, and columns line up by bytes
// whatever the glyphs' own widths.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QStringList>

#include <vector>

namespace quillon {

class CellGlyphs {
public:
    // Installed by the scripts as fonts-dejavu-core; the mono face first, so
    // the fallback glyphs keep the look of a fixed-pitch font.
    static const QStringList kFallbackFamilies;
    // Characters whose glyph in the view's font has ink but is not the
    // character: taken from the fallbacks.
    static constexpr char16_t kMisdrawn[] = {u'ǖ'};

    struct Glyph {
        static constexpr int kAsText = -1;
        int font = kAsText;   // index in font(); kAsText: no font here draws it
        quint32 index = 0;
        float offset = 0;   // of the glyph's origin from the left of its cells
    };

    // Takes the view's font and forgets every glyph found so far.
    void setFont(const QFont& font);
    // The width of one cell: the font's digit, as the fixed-pitch font's.
    qreal cellWidth() const { return m_cellWidth; }

    // The glyph of a BMP unit that is not a surrogate, placed in `cells`
    // cells; found the first time and kept (a unit always takes as many).
    const Glyph& glyphOf(char16_t unit, int cells);
    int fontCount() const { return int(m_fonts.size()); }
    const QRawFont& font(int index) const { return m_fonts[std::size_t(index)]; }

private:
    std::vector<QRawFont> m_fonts;   // the view's, then the fallbacks at its size
    qreal m_cellWidth = 8;
    struct Entry {
        Glyph glyph;
        bool known = false;
    };
    std::vector<Entry> m_glyphs = std::vector<Entry>(0x10000);   // by BMP unit
};

} // namespace quillon
