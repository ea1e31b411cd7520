#include "AreaText.h"

#include "text/Cp936.h"

namespace quillon {
namespace {

// CR, LF, and the editor's paragraph and line separators. The editor also
// makes a paragraph of U+FDD0 and U+FDD1 (its frame marks) when they are
// inserted, and gives them back as line breaks.
bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029 || c == 0xFDD0 || c == 0xFDD1;
}

// One character of area text: the UTF-16 units it takes and the bytes it
// becomes, as areaTextToCp936 converts it.
struct Character {
    qsizetype units;
    std::size_t bytes;
};

Character characterAt(QStringView text, qsizetype i)
{
    const char16_t c = text[i].unicode();
    const bool more = i + 1 < text.size();
    if (isLineBreak(c))
        return {c == u'\r' && more && text[i + 1] == u'\n' ? 2 : 1, 2};
    if (QChar::isHighSurrogate(c) && more && text[i + 1].isLowSurrogate())
        return {2, cp936Length(std::u16string_view(text.utf16() + i, 2))};
    return {1, cp936Width(c)};
}

} // namespace

std::string areaTextToCp936(QStringView text)
{
    std::u16string units;
    units.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isLineBreak(c)) {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            units += u"\r\n";
        } else {
            units.push_back(c);
        }
    }
    return encodeCp936(units);
}

QString cp936ToAreaText(std::string_view bytes)
{
    const std::u16string units = decodeCp936(bytes);
    return QString::fromUtf16(units.data(), qsizetype(units.size()));
}

std::size_t areaTextBytes(QStringView text)
{
    std::size_t bytes = 0;
    for (qsizetype i = 0; i < text.size();) {
        const Character c = characterAt(text, i);
        bytes += c.bytes;
        i += c.units;
    }
    return bytes;
}

qsizetype areaTextFitting(QStringView text, std::size_t bytes)
{
    std::size_t used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const Character c = characterAt(text, i);
        if (used + c.bytes > bytes)
            break;
        used += c.bytes;
        i += c.units;
    }
    return i;
}

} // namespace quillon
