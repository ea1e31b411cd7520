#include "AreaText.h"

#include "text/Cp936.h"

namespace quillon {

std::string areaTextToCp936(QStringView text)
{
    std::u16string units;
    units.reserve(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' || c == u'\n' || c == 0x2028 || c == 0x2029) {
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

} // namespace quillon
