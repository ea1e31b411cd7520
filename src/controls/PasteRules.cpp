#include "PasteRules.h"

#include "AreaText.h"
#include "text/HexDigits.h"

namespace quillon::paste {
namespace {

// The area's text while a paste types into it: what lies before the caret (or
// the selection), the selection, and what lies after. Keys only grow or shrink
// the head, so a long paste costs no more than its length. `bytes` is what
// the whole text takes (AreaText.h), kept up to date with every key rather
// than counted afresh.
struct Typing {
    QString head;
    QString selection;
    QString tail;
    std::size_t bytes = 0;
    int limit = kNoTextLimit;
    TextEncoding encoding = TextEncoding::Gbk;
};

// `chars` is one character: one unit, or a surrogate pair.
void insertAtCaret(Typing& t, QStringView chars)
{
    const std::size_t after = t.bytes - areaTextBytes(t.selection, t.encoding) + areaTextBytes(chars, t.encoding);
    if (t.limit >= 0 && after > static_cast<std::size_t>(t.limit) && after > t.bytes)
        return;
    t.head.append(chars);
    t.selection.clear();
    t.bytes = after;
}

void backspaceAsKey(Typing& t)
{
    if (!t.selection.isEmpty()) {
        t.bytes -= areaTextBytes(t.selection, t.encoding);
        t.selection.clear();
        return;
    }
    if (t.head.isEmpty())
        return;
    // A surrogate pair goes as one character.
    qsizetype from = t.head.size() - 1;
    if (from > 0 && t.head[from].isLowSurrogate() && t.head[from - 1].isHighSurrogate())
        --from;
    t.bytes -= areaTextBytes(QStringView(t.head).mid(from), t.encoding);
    t.head.truncate(from);
}

// None of these is ever a trail byte of code page 936 (those are 40..FE) or
// part of a UTF-8 sequence (80..FF), so a run of other bytes between them
// decodes as it would in the whole.
bool isKeyByte(char b)
{
    return b == '\b' || b == '\r' || b == '\n';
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

std::size_t roomAround(QStringView text, qsizetype from, qsizetype to, int limit, TextEncoding encoding)
{
    const std::size_t kept = areaTextBytes(text.left(from), encoding) + areaTextBytes(text.mid(to), encoding);
    const auto bound = static_cast<std::size_t>(limit);
    return kept < bound ? bound - kept : 0;
}

void typeBytes(EditState& st, std::string_view bytes, int limit, TextEncoding encoding)
{
    Typing t{st.text.left(st.start), st.text.mid(st.start, st.end - st.start), st.text.mid(st.end),
             areaTextBytes(st.text, encoding), limit, encoding};
    for (std::size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\b') {
            backspaceAsKey(t);
            ++i;
        } else if (bytes[i] == '\r' || bytes[i] == '\n') {
            i += bytes.compare(i, 2, "\r\n") == 0 ? 2 : 1;
            insertAtCaret(t, u"\n");
        } else {
            std::size_t end = i;
            while (end < bytes.size() && !isKeyByte(bytes[end]))
                ++end;
            const QString text = sendBytesToAreaText(bytes.substr(i, end - i), encoding);
            for (qsizetype k = 0; k < text.size();) {
                const qsizetype units =
                    text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate() ? 2 : 1;
                insertAtCaret(t, QStringView(text).mid(k, units));
                k += units;
            }
            i = end;
        }
    }
    const int caret = int(t.head.size());
    const int selected = int(t.selection.size());
    st.text = t.head + t.selection + t.tail;
    st.start = caret;
    st.end = caret + selected;
}

} // namespace quillon::paste
