#include "CellGlyphs.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <iterator>

namespace quillon {
namespace {

// The glyph of `c` in `font` when it has one that draws something; 0 when
// not. A white space character draws nothing by nature: its glyph is taken
// as it is.
quint32 inkedGlyph(const QRawFont& font, QChar c)
{
    if (!font.isValid() || !font.supportsCharacter(c))
        return 0;
    const QList<quint32> indexes = font.glyphIndexesForString(QString(c));
    if (indexes.isEmpty() || indexes.front() == 0)
        return 0;
    if (!c.isSpace() && font.pathForGlyph(indexes.front()).isEmpty())
        return 0;
    return indexes.front();
}

} // namespace

const QStringList CellGlyphs::kFallbackFamilies = {QStringLiteral("DejaVu Sans Mono"),
                                                   QStringLiteral("DejaVu Sans")};

void CellGlyphs::setFont(const QFont& font)
{
    m_cellWidth = std::max<qreal>(1, QFontMetricsF(font).horizontalAdvance(u'0'));
    m_fonts.clear();
    m_fonts.push_back(QRawFont::fromFont(font));
    for (const QString& family : kFallbackFamilies) {
        QFont fallback(font);
        fallback.setFamily(family);
        m_fonts.push_back(QRawFont::fromFont(fallback));
    }
    m_glyphs.assign(0x10000, Entry{});
}

const CellGlyphs::Glyph& CellGlyphs::glyphOf(char16_t unit, int cells)
{
    Entry& entry = m_glyphs[unit];
    if (!entry.known) {
        entry.known = true;
        const bool misdrawn = std::find(std::begin(kMisdrawn), std::end(kMisdrawn), unit) != std::end(kMisdrawn);
        for (int f = misdrawn ? 1 : 0; f < fontCount(); ++f) {
            const quint32 index = inkedGlyph(m_fonts[std::size_t(f)], QChar(unit));
            if (index == 0)
                continue;
            const qreal advance = m_fonts[std::size_t(f)].advancesForGlyphIndexes({index}).value(0).x();
            entry.glyph = Glyph{f, index, float((cells * m_cellWidth - advance) / 2)};
            break;
        }
    }
    return entry.glyph;
}

} // namespace quillon
