#include "PasteRules.h"

#include "AreaText.h"
#include "text/HexDigits.h"

namespace quillon::paste {
namespace {

// `bytes` is what the text takes in code page 936 (AreaText.h), kept up to
// date with every key rather than counted afresh.
// `chars` is one character: one unit, or a surrogate pair.
void insertAtCaret(EditState& st, QStringView chars, int limit, std::size_t& bytes)
{
    const int removed = st.end - st.start;
    const std::size_t after =
        bytes - areaTextBytes(QStringView(st.text).mid(st.start, removed)) + areaTextBytes(chars);
    if (limit >= 0 && after > static_cast<std::size_t>(limit) && after > bytes)
        return;
    st.text.replace(st.start, removed, chars.toString());
    st.setCaret(st.start + int(chars.size()));
    bytes = after;
}

void backspaceAsKey(EditState& st, std::size_t& bytes)
{
    if (st.hasSelection()) {
        bytes -= areaTextBytes(QStringView(st.text).mid(st.start, st.end - st.start));
        st.text.remove(st.start, st.end - st.start);
        st.setCaret(st.start);
        return;
    }
    if (st.start == 0)
        return;
    // A surrogate pair goes as one character.
    int from = st.start - 1;
    if (from > 0 && st.text[from].isLowSurrogate() && st.text[from - 1].isHighSurrogate())
        --from;
    bytes -= areaTextBytes(QStringView(st.text).mid(from, st.start - from));
    st.text.remove(from, st.start - from);
    st.setCaret(from);
}

} // namespace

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

void typeAsKeys(EditState& st, QStringView text, int limit)
{
    std::size_t bytes = areaTextBytes(st.text);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\b') {
            backspaceAsKey(st, bytes);
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            insertAtCaret(st, u"\n", limit, bytes);
        } else if (c == u'\t' || c.isPrint() || c.isSurrogate()) {
            // A surrogate pair is one key, taken or refused whole: half of
            // one would leave the area a character no code page has.
            const qsizetype units = c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
            insertAtCaret(st, text.mid(i, units), limit, bytes);
            i += units - 1;
        }
    }
}

} // namespace quillon::paste
