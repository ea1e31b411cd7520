#include "PasteRules.h"

#include "AreaText.h"
#include "text/HexDigits.h"

namespace quillon::paste {

bool decimalPasteWarns(std::size_t areaBytes, std::size_t clipBytes)
{
    return areaBytes + clipBytes + 1 > kSendAreaBytes;
}

bool hexPasteWarns(std::size_t areaBytes, std::size_t clipBytes)
{
    return (clipBytes + 1) / 2 + areaBytes > kSendAreaBytes;
}

bool isHexPasteChar(QChar c)
{
    return isHexDigit(c.unicode()) || c == u' ' || c == u'\r' || c == u'\n';
}

bool hasForeignChars(QStringView clip)
{
    for (QChar c : clip)
        if (!isHexPasteChar(c))
            return true;
    return false;
}

QString admittedHexChars(QStringView clip)
{
    QString out;
    out.reserve(clip.size());
    for (QChar c : clip)
        if (isHexPasteChar(c))
            out.append(c);
    return out;
}

QString byteDigits(std::string_view bytes)
{
    QString out;
    out.reserve(qsizetype(bytes.size() * 2));
    for (unsigned char b : bytes) {
        out.append(QLatin1Char(hexDigitChar(b >> 4)));
        out.append(QLatin1Char(hexDigitChar(b)));
    }
    return out;
}

std::string hexPairsToBytes(QStringView clip)
{
    std::string bytes;
    int high = -1;
    for (QChar c : clip) {
        const int v = hexDigitValue(c.unicode());
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(char((high << 4) | v));
            high = -1;
        }
    }
    return bytes;
}

std::size_t roomAround(QStringView text, qsizetype from, qsizetype to, int limit)
{
    const std::size_t kept = areaTextBytes(text.left(from)) + areaTextBytes(text.mid(to));
    const auto bound = static_cast<std::size_t>(limit);
    return kept < bound ? bound - kept : 0;
}

void insertBytes(EditState& st, std::string_view bytes, int limit)
{
    QString text = cp936ToAreaText(bytes);
    if (limit >= 0)
        text.truncate(areaTextFitting(text, roomAround(st.text, st.start, st.end, limit)));
    st.text.replace(st.start, st.end - st.start, text);
    st.setCaret(st.start + int(text.size()));
}

} // namespace quillon::paste
