#include "HexTyping.h"

#include "text/HexDigits.h"

#include <algorithm>

namespace quillon::hex {
namespace {

// An edit that lengthens the text past the limit is refused as a whole, the
// way the platform's edit control refuses input at its text limit.
bool fits(int oldLength, int newLength, int limit)
{
    return limit < 0 || newLength <= limit || newLength <= oldLength;
}

void replace(EditState& st, int from, int to, const QString& with, int caret)
{
    st.text.replace(from, to - from, with);
    st.setCaret(caret);
}

} // namespace

bool typeChar(EditState& st, QChar c, int limit)
{
    const int value = hexDigitValue(c.unicode());
    if (value < 0)
        return false;   // tab, line breaks and blanks included
    const QString digit{QLatin1Char(hexDigitChar(unsigned(value)))};
    const int s = st.start;
    const int length = int(st.text.size());

    if (st.hasSelection()) {
        // The digit replaces the selected bytes: they go as Delete removes
        // them, whole triplets, and the digit begins a new byte where they
        // were. Replacing only the selected characters would tear the
        // triplets apart ("[41] 42" and 7 would leave "742"), and typing over
        // what follows would change a byte that was not selected.
        EditState removed = st;
        removeWholeBytes(removed);
        const int at = removed.start;
        if (at < int(removed.text.size())) {
            if (!fits(length, int(removed.text.size()) + 3, limit))
                return false;
            replace(removed, at, at, digit + QStringLiteral("0 "), at + 1);
            st = removed;
            return true;
        }
        // Nothing follows: a byte begun at the end of the text, below.
        if (!typeChar(removed, c, limit))
            return false;
        st = removed;
        return true;
    }

    if (s < length) {
        const int from = phase(s) == 2 ? s + 1 : s;
        const int to = std::min(from + 1, length);
        if (!fits(length, length - (to - from) + 1, limit))
            return false;
        replace(st, from, to, digit, from + 1);
        return true;
    }

    QString tail;
    int caret = length;
    switch (phase(length)) {
    case 0: tail = digit + u'0'; caret = length + 1; break;
    case 1: tail = digit + u' '; caret = length + 2; break;
    default: tail = u' ' + digit + u'0'; caret = length + 2; break;
    }
    if (!fits(length, length + int(tail.size()), limit))
        return false;
    replace(st, length, length, tail, caret);
    return true;
}

void typeChars(EditState& st, QStringView chars, int limit)
{
    for (QChar c : chars)
        typeChar(st, c, limit);
}

bool backspace(EditState& st)
{
    if (st.hasSelection() || phase(st.start) == 1)
        return false;
    int caret = st.start;
    if (caret == 2)
        caret = std::min(3, int(st.text.size()));
    const int from = std::max(0, caret - 3);
    if (from == caret)
        return false;
    replace(st, from, caret, QString(), from);
    return true;
}

bool deleteKey(EditState& st, int limit)
{
    const int length = int(st.text.size());
    if (!st.hasSelection()) {
        const int s = st.start;
        if (phase(s) == 1) {
            const int to = std::min(s + 1, length);
            const int newLength = length - (to - s) + 1;
            if (!fits(length, newLength, limit)) {
                if (to == s)
                    return false;
                replace(st, s, to, QString(), s);
                return true;
            }
            replace(st, s, to, QStringLiteral("0"), s + 1);
            return true;
        }
        const int to = std::min(s + 3, length);
        if (to == s)
            return false;
        replace(st, s, to, QString(), s);
        return true;
    }
    const bool removed = removeWholeBytes(st);
    // As after replacing the whole text.
    st.setCaret(0);
    return removed;
}

bool removeWholeBytes(EditState& st)
{
    widenSelection(st);
    const int from = st.start;
    const int to = st.end;
    replace(st, from, to, QString(), from);
    return from != to;
}

void widenSelection(EditState& st)
{
    const int length = int(st.text.size());
    int s = st.start;
    int e = st.end;
    if (phase(s) == 1)
        s -= 1;
    else if (phase(s) == 2)
        s += 1;
    if (phase(e) == 1)
        e += 2;
    else if (phase(e) == 2)
        e += 1;
    st.start = std::min(s, length);
    st.end = std::min(e, length);
}

} // namespace quillon::hex
